// Scene 2: the swarm travels the shape ring over the pulsing background.
#pragma once

#include <cstdint>

#include "base/tick_timer.h"
#include "particles/morph.h"
#include "particles/point_set.h"

// Builds the ring of seven shapes and starts the first morph, 0 -> 1. 0; 1 if
// the word-mark shape cannot be allocated or the first morph does not start.
int SetupParticleScene();

// One frame: the pulse and the rotation step, the second logo, the pulsing
// background, the swarm; after each reached shape and a ten-second hold, the next
// morph of the ring. 0; 1 only if starting the next morph failed.
int ParticleScene();

inline constexpr int kShapeRingSize = 7;
inline constexpr int32_t kRingMorphSteps = 180;   // steps of each morph round the ring
inline constexpr uint32_t kShapeHoldTime = 10000;  // ms each reached shape is held

// What the scene has built and where it stands.
struct ParticleSceneState {
    PointSet ring[kShapeRingSize];
    int ringIndex;  // the shape the current morph heads for; the set-up's first morph heads for 1
    Morph morph;
    // 1 from the frame on which the morph first reports finished (its shape
    // reached and held) until the next morph starts.
    int finished;
    TickTimer holdTimer;
    TickTimer pulseTimer;
    float pulse;
    int pulseDirection;  // 0 rising, 1 falling
    float xAngle;
    float yAngle;
};

// The scene's state, read-only: for the tests and benchmarks that watch it.
const ParticleSceneState& ParticleSceneView();

// Releases the ring and the morph and goes back to the state before the set-up,
// for a fresh show.
void ResetParticleScene();
