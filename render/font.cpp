#include "render/font.h"

#include <GL/gl.h>

#include <cstring>

#include "app/display_settings.h"

namespace {

struct FontState {
    const FontSet* activeFont;
};

FontState font = {};

}  // namespace

// Leaves the glyph sheet bound. Each list draws one 16 x 16 glyph and moves the
// pen 12 units right: neighbouring glyphs overlap, the letters being narrower
// than their cells.
int BuildFont(FontSet* set) {
    if (set == nullptr) return 1;
    set->listBase = glGenLists(128);
    glBindTexture(GL_TEXTURE_2D, set->texture);
    for (uint32_t i = 0; i < 128; ++i) {
        const double column = i % 16, row = i / 16;
        const double s0 = column * 0.0625, s1 = s0 + 0.0625;
        // The sheet's rows were turned bottom-up, so its top row lies at t = 1.
        const double t1 = 1.0 - row * 0.125, t0 = t1 - 0.125;
        glNewList(set->listBase + i, GL_COMPILE);
        glBegin(GL_QUADS);  // counter-clockwise: the front face survives culling
        glTexCoord2d(s0, t0);
        glVertex2i(0, 0);
        glTexCoord2d(s1, t0);
        glVertex2i(16, 0);
        glTexCoord2d(s1, t1);
        glVertex2i(16, 16);
        glTexCoord2d(s0, t1);
        glVertex2i(0, 16);
        glEnd();
        glTranslated(12, 0, 0);
        glEndList();
    }
    return 0;
}

void SetActiveFont(const FontSet* set) { font.activeFont = set; }

const FontSet* ActiveFont() { return font.activeFont; }

// Leaves the font's texture bound, the list base at listBase - 32 and the
// modelview matrix selected; texturing, blending and colour are the caller's.
void PrintText(int32_t x, int32_t y, const char* text) {
    if (font.activeFont == nullptr || text == nullptr) return;
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, font.activeFont->texture);

    // Fixed display units, whatever the window or viewport.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kDisplaySettings.width, 0, kDisplaySettings.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0);

    // Signed bytes: codes below 32 and from 128 up name lists that do not exist,
    // and so draw nothing and leave the pen where it is.
    glListBase(font.activeFont->listBase - 32);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_BYTE, text);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
