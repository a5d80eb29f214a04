/*
 * Draws one scene per frame inside a pushed matrix, so its transforms do not add up, and TearDown
 * returns view, clock, blending and shading to normal.
 */
#include "support/scene_fixture.h"

#include <GL/gl.h>

#include "timeline/show_driver.h"
#include "support/cheap_frames.h"
#include "support/sixty_fps.h"

void SceneTest::TearDown() {
    DrawWholeFrames();
    EndShow();
    glDisable(GL_BLEND);
    glShadeModel(GL_FLAT);
}

uint32_t SceneTest::Advance() {
    elapsed = NextFrameTime();
    SetShowTime(elapsed);
    return elapsed;
}

int SceneTest::Frame(int (*scene)()) {
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    const int result = scene();
    glPopMatrix();
    return result;
}
