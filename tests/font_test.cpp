/*
 * Checks bitmap text drawn through OpenGL from a sheet of 16 by 8 cells, each in its own colour.
 * The fixture makes the sheet's texture, builds the glyphs from it and makes that font the active
 * one, which PrintText then uses without being handed it. Tests look at the outcome in two ways:
 * feedback mode gives the corners and texture coordinates of each glyph, and reading the frame
 * back gives the pixels. Others check which GL state a call leaves behind and what happens with no
 * font, no text or a font that was not built.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/pixel_image.h"
#include "render/font.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

// Cell (column, row from the top) of the test sheet has its own colour.
Rgb CellColour(int column, int row) { return {40 + column * 13, 40 + row * 25, 200}; }

// A glyph sheet whose every cell is one flat colour, as an RGB image (bottom row
// first) made into a texture with nearest filtering, so each pixel drawn tells
// exactly which cell it came from.
uint32_t MakeCellTexture() {
    std::vector<unsigned char> rgb(256 * 128 * 3);
    for (int r = 0; r < 128; ++r) {
        for (int x = 0; x < 256; ++x) {
            // r counts from the bottom and cells from the top, hence 127 - r: r = 0 gives cell row
            // 7 and r = 127 gives row 0. The largest values, 40 + 15 * 13 = 235 and 40 + 7 * 25 =
            // 215, still fit in a byte.
            const Rgb c = CellColour(x / 16, (127 - r) / 16);
            unsigned char* p = &rgb[static_cast<size_t>((r * 256 + x) * 3)];
            p[0] = static_cast<unsigned char>(c.r);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
        }
    }
    const PixelImage sheet = {256, 128, rgb.data(), 0};
    const uint32_t texture = CreateTexture(&sheet);
    // These calls act on the bound texture, so they count on CreateTexture leaving the new one
    // bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

class FontTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        font = {0, MakeCellTexture()};
        // The texture must be in the record before the build. A failure here is fatal, so the font
        // does not become active and the test body is skipped.
        ASSERT_EQ(BuildFont(&font), 0);
        SetActiveFont(&font);
    }
    void TearDown() override {
        // The active font is held as a pointer to this fixture's member, so it is cleared before
        // the fixture goes away.
        SetActiveFont(nullptr);
        glDeleteTextures(1, &font.texture);
    }
    FontSet font = {};
};

struct FeedbackVertex {
    float x, y, s, t;
};

// One glyph as the pipeline saw it, whether as a quad or split into triangles.
struct DrawnGlyph {
    std::vector<FeedbackVertex> vertices;
    // Needs at least one vertex, because front() of an empty vector is undefined.
    float left() const {
        float x = vertices.front().x;
        for (const FeedbackVertex& v : vertices) x = std::min(x, v.x);
        return x;
    }
};

// The glyphs PrintText sends down the pipeline after culling, in drawing order.
std::vector<DrawnGlyph> FeedbackOf(const char* text) {
    // A quad takes 2 + 4 * 11 = 46 values, so there is room for 356 of them. On overflow
    // glRenderMode returns a negative number, the loop below does not run and the result is empty.
    std::vector<GLfloat> buffer(16384);
    // The buffer has to be set before feedback mode is entered, or GL refuses the switch. In that
    // mode nothing reaches the frame, so pixels drawn earlier stay as they were.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    PrintText(100, 50, text);
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<DrawnGlyph> glyphs;
    // A polygon token, its vertex count, then per vertex x, y, z, RGBA, s, t, r, q.
    for (GLint i = 0; i < used;) {
        // With an unexpected token the length of the record is unknown, so the whole result is
        // dropped rather than misread.
        if (static_cast<GLint>(buffer[static_cast<size_t>(i)]) != GL_POLYGON_TOKEN) return {};
        const int count = static_cast<int>(buffer[static_cast<size_t>(i + 1)]);
        i += 2;
        DrawnGlyph polygon;
        for (int v = 0; v < count; ++v, i += 11) {
            const GLfloat* p = &buffer[static_cast<size_t>(i)];
            polygon.vertices.push_back({p[0], p[1], p[7], p[8]});
        }
        // Half of a split quad holds three of its four corners, so it touches the left edge and
        // shares its left() with the other half. Neighbouring glyphs start 12 units apart, far
        // more than the tolerance: both halves of "A" give 100, while "B" gives 112.
        if (!glyphs.empty() && std::fabs(glyphs.back().left() - polygon.left()) < 1e-3f) {
            glyphs.back().vertices.insert(glyphs.back().vertices.end(), polygon.vertices.begin(), polygon.vertices.end());
        } else {
            glyphs.push_back(polygon);
        }
    }
    return glyphs;
}

// 16 x 11.2 pixels from (x, 107) on the letterboxed viewport, the cell's lower
// left texel corner (s0, t0) at the glyph's lower left.
void ExpectGlyph(const DrawnGlyph& glyph, float x, float s0, float t0) {
    ASSERT_GE(glyph.vertices.size(), 3u);
    bool corners[4] = {};
    for (const FeedbackVertex& v : glyph.vertices) {
        // A vertex has to lie on one of the two vertical and one of the two horizontal edges. The
        // top one is 107 + 11.2 = 118.2.
        const bool right = std::fabs(v.x - (x + 16.0f)) < 1e-3f;
        const bool top = std::fabs(v.y - 118.2f) < 1e-3f;
        EXPECT_TRUE(right || std::fabs(v.x - x) < 1e-3f) << v.x;
        EXPECT_TRUE(top || std::fabs(v.y - 107.0f) < 1e-3f) << v.y;
        // One cell is 16 / 256 = 0.0625 of the sheet wide and 16 / 128 = 0.125 high.
        EXPECT_NEAR(v.s, s0 + (right ? 0.0625f : 0.0f), 1e-6f);
        EXPECT_NEAR(v.t, t0 + (top ? 0.125f : 0.0f), 1e-6f);
        // Index 0 is lower left, 1 lower right, 2 upper left and 3 upper right. Corners shared by
        // two triangles just set the same flag again.
        corners[(right ? 1 : 0) + (top ? 2 : 0)] = true;
    }
    for (bool corner : corners) EXPECT_TRUE(corner);
}

TEST_F(FontTest, GlyphsAreCellsOfTheSheetAdvancingTwelveUnits) {
    const auto polygons = FeedbackOf("AB");
    ASSERT_EQ(polygons.size(), 2u);
    {
        SCOPED_TRACE("A");
        // 'A' is code 65 and 65 - 32 = 33. Column 1 gives s = 1 / 16 = 0.0625; row 2 from the top
        // gives t = 1 - 3 / 8 = 0.625 at its lower edge.
        ExpectGlyph(polygons[0], 100.0f, 0.0625f, 0.625f);  // glyph 33: column 1, row 2
    }
    {
        SCOPED_TRACE("B");
        ExpectGlyph(polygons[1], 112.0f, 0.125f, 0.625f);
    }
    const auto corners = FeedbackOf(" ~\x7f");
    ASSERT_EQ(corners.size(), 3u);
    ExpectGlyph(corners[0], 100.0f, 0.0f, 0.875f);    // glyph 0, top left of the sheet
    ExpectGlyph(corners[1], 112.0f, 0.875f, 0.25f);   // code 126, glyph 94: column 14, row 5
    ExpectGlyph(corners[2], 124.0f, 0.9375f, 0.25f);  // code 127, the last glyph PrintText reaches
}

TEST_F(FontTest, DrawnPixelsComeFromTheGlyphsCell) {
    glColor4f(1, 1, 1, 1);
    PrintText(100, 50, "AB");
    const Rgb a = CellColour(1, 2), b = CellColour(2, 2);
    struct Probe {
        int x, y;
        Rgb expected;
    };
    const Rgb black = {0, 0, 0};
    // A covers window columns 100 to 115 and rows 107 to 117; B overlaps it from 112.
    const Probe probes[] = {{100, 107, a}, {111, 117, a}, {112, 110, b}, {127, 117, b}, {99, 110, black},
                            {128, 110, black}, {105, 106, black}, {105, 118, black}, {120, 118, black}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const Rgb c = ReadPixel(p.x, p.y);
        EXPECT_EQ(c.r, p.expected.r);
        EXPECT_EQ(c.g, p.expected.g);
        EXPECT_EQ(c.b, p.expected.b);
    }
}

TEST_F(FontTest, CodesWithoutAGlyphDrawNothingAndLeaveNoGap) {
    PrintText(100, 50, "AB");
    const std::vector<unsigned char> reference = ReadFrame();
    // Without this, a PrintText that drew nothing at all would match its own empty frame in the
    // loop.
    ASSERT_GT(CountLitPixels(reference), 0);
    // The literals are split because a hex escape takes in all the hex digits that follow it:
    // "\x01B" would be one character, not code 1 and then 'B'.
    const char* const variants[] = {"A\x01" "B", "A\x1f" "B", "A\x80" "B", "A\xff" "B", "\x09" "A\xa0\x9f" "B\x1b",
                                    "A\xc7\xfc" "B"};
    for (const char* text : variants) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        glClear(GL_COLOR_BUFFER_BIT);
        PrintText(100, 50, text);
        EXPECT_EQ(ReadFrame(), reference);
        EXPECT_EQ(FeedbackOf(text).size(), 2u);
    }
}

TEST_F(FontTest, PrintTextLeavesTheFontBoundAndTheListBaseSet) {
    // Unbinding first makes the later check prove that PrintText itself bound the font.
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    PrintText(10, 10, "Vorlask proudly presents");
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<uint32_t>(value), font.texture);
    // With this base, character code c calls list listBase + c - 32, so 'A' calls listBase + 33.
    EXPECT_EQ(TextListBase(), font.listBase - 32);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
    GLdouble after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], projection[i]);
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // In a 4 by 4 matrix stored flat, the indices divisible by 5 (0, 5, 10, 15) are the diagonal,
    // so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0 : 0.0);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(FontTest, NothingHappensWithoutAnActiveFontOrText) {
    EXPECT_EQ(ActiveFont(), &font);
    EXPECT_TRUE(FeedbackOf("").empty());
    PrintText(100, 50, "");
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);

    SetActiveFont(nullptr);
    EXPECT_EQ(ActiveFont(), nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    const uint32_t listBase = TextListBase();
    // A call that draws ends in GL_MODELVIEW, so finding GL_PROJECTION afterwards shows that
    // PrintText returned before touching the matrix mode.
    glMatrixMode(GL_PROJECTION);
    PrintText(100, 50, "AB");
    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(TextListBase(), listBase);
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
}

TEST_F(FontTest, BuildFontMakesOneGlyphPerCellAndRefusesANullRecord) {
    EXPECT_NE(font.listBase, 0u);
    for (uint32_t i = 0; i < 128; ++i) EXPECT_TRUE(IsFontGlyph(&font, font.listBase + i)) << i;
    EXPECT_FALSE(IsFontGlyph(&font, font.listBase + 128));
    EXPECT_FALSE(IsFontGlyph(&font, font.listBase - 1));
    const FontSet unbuilt = {0, font.texture};
    // A list base of 0 marks a font as not built. Ids 0 and 1 would otherwise fall within its 128
    // glyphs.
    EXPECT_FALSE(IsFontGlyph(&unbuilt, 0));
    EXPECT_FALSE(IsFontGlyph(&unbuilt, 1));

    PrintText(100, 50, "AB");
    const std::vector<unsigned char> before = ReadFrame();
    EXPECT_EQ(BuildFont(nullptr), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PrintText(100, 50, "AB");
    EXPECT_EQ(ReadFrame(), before);  // the glyphs are as they were
}

TEST_F(FontTest, AFontThatWasNeverBuiltDrawsNothing) {
    // The texture is a good one, so it is the zero list base alone that keeps the text from being
    // drawn.
    const FontSet unbuilt = {0, font.texture};
    SetActiveFont(&unbuilt);
    PrintText(100, 50, "AB");
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    EXPECT_TRUE(FeedbackOf("AB").empty());
}

}  // namespace
