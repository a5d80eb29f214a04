#include "support/scene_fixture.h"

#include <GL/gl.h>

#include "assets/asset_loader.h"
#include "support/show_driver.h"
#include "timeline/show_reset.h"
#include "timeline/tick_source.h"

void SceneTest::StartScene(uint32_t startTick) {
    start = startTick;
    UseManualTickSource(start);
    ResetShow();
    ResetAssets();
    ASSERT_EQ(LoadAssets(), 0);
}

void SceneTest::TearDown() {
    ResetShow();
    UseSystemTickSource();
    glDisable(GL_BLEND);
    glShadeModel(GL_FLAT);
}

uint32_t SceneTest::Advance() {
    elapsed += SixtyFpsFrameLength(frames++);
    SetManualTicks(start + elapsed);
    return elapsed;
}

int SceneTest::Frame(int (*scene)()) {
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    const int result = scene();
    glPopMatrix();
    return result;
}
