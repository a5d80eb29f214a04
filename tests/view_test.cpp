/*
 * Calls the two view functions on a live GL context and reads the resulting state back from GL.
 * Each test first puts GL into a known state, so that what it finds afterwards can be told from
 * what was there before.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/view.h"
#include "support/gl_test_context.h"

namespace {

// The aspect is the width over the full height, not over the viewport's: 640 / 480 = 1.33, where
// 640 / 336 would be 1.90.
struct ViewCase {
    int height;
    GLint viewport[4];
    double aspect;
};

TEST_F(GlTest, SetupViewLetterboxesAndKeepsTheFullHeightAspect) {
    // The bars above and below are equal and the view takes the rest: 72 + 336 + 72 = 480 and 1 +
    // 5 + 1 = 7, while at 6 there is no bar.
    const ViewCase cases[] = {
        {480, {0, 72, 640, 336}, 640.0 / 480.0},
        {7, {0, 1, 640, 5}, 640.0 / 7.0},
        {6, {0, 0, 640, 6}, 640.0 / 6.0},
        {0, {0, 0, 640, 1}, 640.0},  // a height of 0 counts as 1
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        SetupView(640, c.height);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.viewport[i]);

        GLdouble p[16] = {};
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        // Half of a 45 degree vertical field of view: f is about 2.414.
        const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
        EXPECT_NEAR(p[5], f, 1e-5);
        // p[0] is f / aspect, so the quotient gives the aspect back; the tolerance scales with it
        // because the cases run from 1.33 to 640.
        EXPECT_NEAR(p[5] / p[0], c.aspect, 1e-3 * c.aspect);
        // GL returns the matrix by columns, so p[10] and p[14] hold the depth terms, here for near
        // 1 and far 500.
        EXPECT_NEAR(p[10], -(500.0 + 1.0) / (500.0 - 1.0), 1e-6);
        EXPECT_NEAR(p[14], -2.0 * 500.0 * 1.0 / (500.0 - 1.0), 1e-5);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    // The last case leaves a view one row high, so the usual one is put back.
    SetupView(640, 480);
}

TEST_F(GlTest, InitGraphicsSetsTheFixedRenderState) {
    // These five start out opposite to what is expected below, so their checks pass only if
    // InitGraphics sets them.
    glClearColor(1, 1, 1, 1);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    InitGraphics();

    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float c : clear) EXPECT_EQ(c, 0.0f);
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0f);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_FLAT);
    // Enabled; lighting is never on, so it changes no pixel.
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
    EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
}

}  // namespace
