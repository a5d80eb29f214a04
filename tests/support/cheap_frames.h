// Whole-show runs that read the show's state rather than its pictures draw
// through an 8x8 viewport and scissor: every scene still runs all of its
// drawing code, but hardly a pixel is filled (the scissor also cuts the screen
// bitmaps). What a frame draws never changes the show's state.
#pragma once

// From now on frames fill only the 8x8 corner.
void DrawEightPixelFrames();

// The letterboxed 640x480 view back and the scissor off: whole frames again.
void DrawWholeFrames();
