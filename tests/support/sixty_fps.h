// The 60 fps cadence the tests play the show at, on the show driver's manual
// clock (timeline/show_driver.h): frame n at floor(n x 1000 / 60) ms, so frames of
// 16, 17, 17 ms, as a 60 fps capture times its frames.
#pragma once

#include <cstdint>

// The length in ms of frame `frame` of the cadence: 16, 17, 17, 16, ...
uint32_t SixtyFpsFrameLength(uint32_t frame);

// Show time of the cadence's first frame after the clock, without drawing it.
uint32_t NextFrameTime();

// Moves the clock to that frame and draws it as the main loop does. Returns
// the frame's time in ms since the show started.
uint32_t RunShowFrame();
