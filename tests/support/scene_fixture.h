// The fixture for one scene driven frame by frame: the show's render state and
// a show started afresh on the manual clock by the test (StartShowAt).
#pragma once

#include <cstdint>

#include "support/gl_test_context.h"

class SceneTest : public GlTest {
protected:
    void TearDown() override;

    // Moves the clock to the next 60 fps frame; ms since the start.
    uint32_t Advance();

    // One frame as RenderFrame draws it; the scene's result.
    static int Frame(int (*scene)());

    uint32_t elapsed = 0;
};
