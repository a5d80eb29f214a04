// One headless OpenGL 1.x context for the whole test program: SDL's offscreen
// video driver over Mesa, a 640x480 surface, no X server needed.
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
