// The timed morph: carries a swarm of particles from the points of one set to
// the points of another in equal steps, at most one every 40 ms, and draws the
// swarm every frame as plain points or as glowing sprites (billboard.h).
#pragma once

#include <cstdint>

#include "base/tick_timer.h"
#include "particles/point_set.h"

// The shortest time between two steps.
inline constexpr uint32_t kMorphStepInterval = 40;

struct Morph {
    const PointSet* source;  // read only by StartMorph, not owned
    const PointSet* target;  // read only by StartMorph, not owned
    PointSet delta;          // owned: the change one step applies to each point
    int32_t stepCount;       // preset by the caller; 0 stands for 300
    int32_t stepsTaken;      // 0 to stepCount
    PointSet current;        // owned: the particles' present positions
    TickTimer stepTimer;     // 40 ms
    uint32_t texture;        // preset by the caller: sprite picture, 0 draws plain points
    float spriteSize;        // preset by the caller: half a sprite's side, model units
};

// Sets up a morph from source to target on a record whose stepCount, texture
// and spriteSize the caller has preset (a stepCount of 0 becomes 300; the other
// two are kept). The swarm holds the larger of the two counts; the points beyond
// the smaller count, and points whose source and target coincide, get a zero
// step and are not drawn for the whole life of the morph. Blocks of an earlier
// morph on the record are released first.
// 0 on success. 1 for a null argument (nothing changed), or when a block cannot
// be had, two empty sets included: the morph is then cleared by FreeMorph.
int StartMorph(Morph* morph, const PointSet* source, const PointSet* target);

// Takes the step that is due, if any (the first one 40 ms after StartMorph;
// never more than one per call, lateness is not made up), then draws every
// particle with a non-zero step in the current colour: GL_POINTS with texturing
// off when texture is 0, sprites otherwise. 1 once all steps are taken (and on
// every call after), else 0; a morph never started draws nothing and returns 1.
// The morph must be a valid record: there is no null test.
// Restores the current and texture attribute groups; the sprite path leaves
// blending on with (GL_SRC_ALPHA, GL_ONE) and the depth test off.
int DrawMorph(Morph* morph);

// Releases the morph's own sets and clears it back to idle (stepCount 0 too);
// the timer, texture and spriteSize stay. Nothing for a null morph.
void FreeMorph(Morph* morph);
