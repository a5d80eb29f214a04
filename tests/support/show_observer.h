// Everything a frame of the show leaves observable, taken after the frame: the
// scene, the flashes, the credits page, the swarm, the pulse and the rotation.
// Timer starts are kept relative to the tick the show started at, so that two
// runs from different start ticks compare field by field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FaderView {
    float colour[3];
    float delta[3];
    uint32_t phaseStart;  // relative to the show's start tick
    uint32_t stepStart;
    int started;
};

struct ShowState {
    uint32_t showTime;  // ms since the show started
    int scene;
    int page;
    FaderView credits;
    FaderView logo;
    float backgroundAlpha;
    int ringIndex;
    int morphFinished;  // the shape reached and held
    int32_t stepsTaken;
    uint32_t morphStepStart;  // relative to the show's start tick
    const void* morphSource;  // which ring shapes the morph runs between
    const void* morphTarget;
    std::vector<float> swarm;  // the morph's present points, x y z each
    float pulse;
    int pulseFalling;
    float xAngle;
    float yAngle;
};

// The state after the frame just drawn; `startTick` is the tick the show started at.
ShowState ObserveShow(uint32_t startTick, uint32_t showTime);

// The first field in which two states differ, or an empty string when none does.
std::string FirstDifference(const ShowState& a, const ShowState& b);
