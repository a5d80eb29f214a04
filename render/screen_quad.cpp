#include "render/screen_quad.h"

#include <GL/gl.h>

#include "render/saved_state.h"
#include "render/screen_space.h"

void DrawScreenQuad(uint32_t texture, float u, float v) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint w0 = viewport[2];
    const GLint h0 = viewport[3];

    // The current colour and texture coordinate and the texture state are put
    // back afterwards; blending and the depth test set here outlive the call.
    const SavedCurrent current = SaveCurrent();
    const SavedTexturing texturing = SaveTexturing();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, texture);

    // Right and top are the viewport's width and height themselves, as for the
    // screen bitmaps, so on the letterboxed view the lower part of the quad falls
    // below the viewport and only the texture's upper part shows.
    BeginScreenSpace(viewport[0], w0, viewport[1], h0);

    // Counter-clockwise, so back-face culling keeps it.
    const float highU = 1.0f + u;
    const float highV = 1.0f + v;
    glBegin(GL_QUADS);
    glTexCoord2f(-u, -v);
    glVertex2i(0, 0);
    glTexCoord2f(highU, -v);
    glVertex2i(w0, 0);
    glTexCoord2f(highU, highV);
    glVertex2i(w0, h0);
    glTexCoord2f(-u, highV);
    glVertex2i(0, h0);
    glEnd();

    EndScreenSpace();
    RestoreTexturing(texturing);
    RestoreCurrent(current);
}
