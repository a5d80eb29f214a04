// The fixture for one scene driven frame by frame: the show's render state, a
// manual clock, every scene and the assets fresh.
#pragma once

#include <cstdint>

#include "support/gl_test_context.h"

class SceneTest : public GlTest {
protected:
    // The clock at `start`, the show reset and the assets loaded anew.
    void StartScene(uint32_t start);
    void TearDown() override;

    // Moves the clock to the next 60 fps frame; ms since the start.
    uint32_t Advance();

    // One frame as RenderFrame draws it; the scene's result.
    static int Frame(int (*scene)());

    uint32_t start = 0;
    uint32_t elapsed = 0;
    uint32_t frames = 0;
};
