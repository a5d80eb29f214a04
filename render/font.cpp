#include "render/font.h"

#include <GL/gl.h>

#include "base/display_settings.h"
#include "render/saved_state.h"
#include "render/screen_space.h"

namespace {

constexpr uint32_t kGlyphCount = 128;
constexpr uint32_t kFirstGlyphNumber = 1;

// The glyph's cell on the sheet, as texture coordinates.
struct GlyphQuad {
    float s0, t0, s1, t1;
};

struct FontState {
    const FontSet* activeFont;
    uint32_t glyphsBuilt;  // 0 until BuildFont, then 128
    uint32_t textListBase;
    GlyphQuad glyphs[kGlyphCount];
};

FontState font = {};

// One 16 x 16 glyph with its lower-left corner at the pen, inside the caller's
// glBegin(GL_QUADS). The pen is added to the corners here rather than by a
// translation per glyph: a matrix change between glyphs would end the batch,
// and a page of text would cost one draw a glyph.
void AddGlyph(const GlyphQuad& glyph, float penX, float penY) {
    // Counter-clockwise: the front face survives culling.
    glTexCoord2f(glyph.s0, glyph.t0);
    glVertex2f(penX, penY);
    glTexCoord2f(glyph.s1, glyph.t0);
    glVertex2f(penX + 16.0f, penY);
    glTexCoord2f(glyph.s1, glyph.t1);
    glVertex2f(penX + 16.0f, penY + 16.0f);
    glTexCoord2f(glyph.s0, glyph.t1);
    glVertex2f(penX, penY + 16.0f);
}

}  // namespace

// Every sheet has the same 16 x 8 cells, so one table of quads serves every font.
// Leaves the glyph sheet bound.
int BuildFont(FontSet* set) {
    if (set == nullptr) return 1;
    set->listBase = kFirstGlyphNumber;
    glBindTexture(GL_TEXTURE_2D, set->texture);
    for (uint32_t i = 0; i < kGlyphCount; ++i) {
        const double column = i % 16, row = i / 16;
        const double s0 = column * 0.0625, s1 = s0 + 0.0625;
        // The sheet's rows were turned bottom-up, so its top row lies at t = 1.
        const double t1 = 1.0 - row * 0.125, t0 = t1 - 0.125;
        font.glyphs[i] = {static_cast<float>(s0), static_cast<float>(t0), static_cast<float>(s1),
                          static_cast<float>(t1)};
    }
    font.glyphsBuilt = kGlyphCount;
    return 0;
}

void SetActiveFont(const FontSet* set) { font.activeFont = set; }

const FontSet* ActiveFont() { return font.activeFont; }

uint32_t TextListBase() { return font.textListBase; }

bool IsFontGlyph(const FontSet* set, uint32_t number) {
    return set != nullptr && set->listBase != 0 && number - set->listBase < font.glyphsBuilt;
}

void PrintText(int32_t x, int32_t y, const char* text) {
    const PrintedLine line = {x, y, text};
    PrintTextLines(&line, 1);
}

// Leaves the font's texture bound and the modelview matrix selected; texturing,
// blending and colour are the caller's. The depth test is put back as it was.
void PrintTextLines(const PrintedLine* lines, int count) {
    if (font.activeFont == nullptr || lines == nullptr || count <= 0) return;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, font.activeFont->texture);

    // Fixed display units, whatever the window or viewport.
    BeginScreenSpace(0, kDisplaySettings.width, 0, kDisplaySettings.height);

    // Signed bytes, as a call of lists by GL_BYTE offsets: codes below 32 and
    // from 128 up name no glyph, and so draw nothing and leave the pen where it is.
    const uint32_t listBase = font.activeFont->listBase;
    font.textListBase = listBase - 32;
    // Every glyph of every line in one batch: the pen advances 12 units a
    // glyph, neighbouring glyphs overlapping (the letters are narrower than
    // their cells). Whole display units, so each corner is exact in a float.
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        if (lines[i].text == nullptr) continue;
        int32_t pen = lines[i].x;
        for (const char* c = lines[i].text; *c != '\0'; ++c) {
            const uint32_t number =
                font.textListBase + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
            if (!IsFontGlyph(font.activeFont, number)) continue;
            AddGlyph(font.glyphs[number - listBase], static_cast<float>(pen), static_cast<float>(lines[i].y));
            pen += 12;
        }
    }
    glEnd();

    EndScreenSpace();
    RestoreCapability(GL_DEPTH_TEST, depthTest);
}
