// Runs the real show frame by frame on the manual tick clock: a 60 fps cadence
// of 16, 17, 17 ms, RenderFrame as the loop calls it.
#pragma once

#include <cstdint>

// The length in ms of frame `frame` of the 60 fps cadence: 16, 17, 17, 16, ...
uint32_t SixtyFpsFrameLength(uint32_t frame);

// Loads the assets anew, resets every scene and starts the timeline with the
// clock at `start`. True when the assets loaded.
bool StartFreshShow(uint32_t start);

// Advances the clock by one 60 fps frame and draws it. Returns the frame's
// time in ms since the show started.
uint32_t RunShowFrame();

// Show time of the next frame, without drawing it.
uint32_t NextFrameTime();

// Ms since the show started.
uint32_t ShowTime();

// Back to the system clock; the assets stay loaded.
void EndShow();
