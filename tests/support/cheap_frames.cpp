/*
 * Switches GL's viewport and scissor; glClear obeys only the scissor, not the viewport.
 */
#include "support/cheap_frames.h"

#include <GL/gl.h>

#include "app/view.h"

void DrawEightPixelFrames() {
    glViewport(0, 0, 8, 8);
    glScissor(0, 0, 8, 8);
    glEnable(GL_SCISSOR_TEST);
}

void DrawWholeFrames() {
    glDisable(GL_SCISSOR_TEST);
    SetupView(640, 480);
}
