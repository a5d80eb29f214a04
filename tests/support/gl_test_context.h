// One headless OpenGL 1.x context for the whole test program: the program's
// own offscreen target (SDL's offscreen video driver over Mesa), drawing into
// the show's 640x480 picture as the capture and the live display do.
#pragma once

#include <gtest/gtest.h>

// Creates the context on first use and makes it current. False when no GL
// context can be had on this machine.
bool EnsureGlContext();

// The fixture for drawing tests: a current context, the show's render state
// (InitGraphics without the assets), the letterboxed view, matrices at identity
// and a cleared frame.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
};
