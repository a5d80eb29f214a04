#include "timeline/show_frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "assets/asset_loader.h"
#include "timeline/sequencer.h"

// OpenGL 3.0's, which the 1.x headers lack.
#ifndef GL_RASTERIZER_DISCARD
#define GL_RASTERIZER_DISCARD 0x8C89
#endif

void SetupView(int32_t width, int32_t height) {
    if (height == 0) height = 1;
    const auto band = static_cast<int32_t>(static_cast<double>(height) * 0.15);
    glViewport(0, band, width, height - 2 * band);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect uses the full height, not the viewport's: the letterbox squeezes
    // the scene vertically, as the show was composed.
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 500.0);
    glMatrixMode(GL_MODELVIEW);
}

int InitGraphics() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    // Lighting is never on, so the colour material changes no pixel; its face
    // stays the default (front and back), glColorMaterial having no browser form.
    glEnable(GL_COLOR_MATERIAL);
    const int loaded = LoadAssets();
    if (loaded != 0) return loaded;
    return StartTimeline();
}

void RenderFrame() {
    glClear(GL_COLOR_BUFFER_BIT);  // the depth buffer is never cleared: the depth test stays off
    glPushMatrix();
    RunTimeline();
    glPopMatrix();
    glFlush();
}

void ReplayFrame() {
    // Where the discard is unknown (a GL before 3.0) it raises an error and
    // rasterises on; the 1x1 scissor then keeps that cheap. No frame sets a
    // scissor or the discard itself, so both go off again unseen.
    glEnable(GL_RASTERIZER_DISCARD);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    RenderFrame();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
