/*
 * Opens one offscreen target, reuses it for later tests, and sets the GL state listed in SetUp
 * again before each test, so those settings do not carry over from the test before.
 */
#include "support/gl_test_context.h"

#include <GL/gl.h>
#include <SDL.h>

#include "app/view.h"
#include "platform/platform.h"

// Both target calls report success as 0; a target already open is only made current again.
bool EnsureGlContext() {
    if (OffscreenTargetOpen()) return UseOffscreenTarget() == 0;
    return OpenOffscreenTarget(640, 480) == 0;
}

void GlTest::SetUp() {
    ASSERT_TRUE(EnsureGlContext()) << SDL_GetError();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupView(640, 480);
    glClearColor(0, 0, 0, 0);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glShadeModel(GL_FLAT);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelZoom(1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}
