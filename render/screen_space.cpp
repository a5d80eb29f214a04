/*
 * Wraps drawing in a temporary orthographic projection; EndScreenSpace pops the modelview stack
 * first, relying on that matrix mode still being selected.
 */
#include "render/screen_space.h"

#include <GL/gl.h>

void BeginScreenSpace(double left, double right, double bottom, double top) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void EndScreenSpace() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
