// The letterboxed view, the fixed render state, and one frame of the show.
#pragma once

#include <cstdint>

// Viewport (0, band, width, height - 2 band) with band = trunc(height * 0.15);
// perspective 45 degrees, aspect width / height (the full height), near 1, far 500.
void SetupView(int32_t width, int32_t height);

// Fixed render state, then the assets and the first flash. 0, or LoadAssets' nonzero result.
int InitGraphics();

// Clears the colour buffer and draws the current scene.
void RenderFrame();

// Shows the drawn frame: the picture scaled into the window, then the swap.
void PresentFrame();
