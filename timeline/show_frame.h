// The view, the fixed render state and one frame of the show: what the live
// loop and the offline capture both draw with, into the 640x480 picture.
// Presenting the picture is the loop's (app/view.h); this unit knows no window.
#pragma once

#include <cstdint>

// Viewport (0, band, width, height - 2 band) with band = trunc(height * 0.15);
// perspective 45 degrees, aspect width / height (the full height), near 1, far 500.
void SetupView(int32_t width, int32_t height);

// Fixed render state, then the assets and the first flash. 0, or LoadAssets' nonzero result.
int InitGraphics();

// Clears the colour buffer and draws the current scene.
void RenderFrame();

// The frame's logic and every GL call of RenderFrame, with nothing rasterised
// (not even the clear) and the target's pixels left as they were: what a later
// frame depends on (timers, the swarm's walk, the GL state left behind) ends
// as RenderFrame would leave it, at a fraction of the cost.
void ReplayFrame();
