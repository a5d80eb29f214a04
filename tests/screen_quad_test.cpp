/*
 * Checks DrawScreenQuad by drawing a texture whose colours encode their own texel position and
 * reading the frame back. The fixture makes that texture before each test and deletes it
 * afterwards; a test sets the current colour, draws with the window offsets u and v, then compares
 * pixels or GL state. The window test works out which texel a sampled pixel must show, and the
 * others cover the letterbox limits, the alpha blending and the state left behind. The colour has
 * to be set before the draw, since its alpha scales what is added.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/screen_quad.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

// With 256 texels a side each index fits one byte exactly, so a colour read back is the index
// itself. A larger size would wrap in the casts below and make texels ambiguous.
constexpr int kSize = 256;

// Red grows with s and green with t, one step per texel, nearest filtering and
// repeat wrap, so a pixel's colour tells which texel landed on it.
GLuint MakeCoordinateTexture() {
    std::vector<unsigned char> texels(kSize * kSize * 3);
    for (int t = 0; t < kSize; ++t) {
        for (int s = 0; s < kSize; ++s) {
            unsigned char* p = &texels[(t * kSize + s) * 3];
            p[0] = static_cast<unsigned char>(s);
            p[1] = static_cast<unsigned char>(t);
            p[2] = 0;
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The rows are packed without padding, which alignment 1 describes for any kSize. The 4 put
    // back afterwards is GL's default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, kSize, kSize, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Nearest filtering keeps neighbouring indices from being mixed. The minifying filter must be
    // set in any case: its default expects mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The texel index that a texture coordinate selects, with repeat wrap.
int TexelAt(double coordinate) {
    // Subtracting the floor also wraps negative coordinates: -0.25 becomes 0.75, which is texel
    // 192. A tiny negative value can round to exactly 1.0 here, and the modulo then turns 256 into
    // 0.
    const double wrapped = coordinate - std::floor(coordinate);
    return static_cast<int>(std::floor(wrapped * kSize)) % kSize;
}

class ScreenQuadTest : public GlTest {
protected:
    void SetUp() override {
        // The base runs first because making the texture needs a current GL context.
        GlTest::SetUp();
        texture = MakeCoordinateTexture();
    }
    void TearDown() override { glDeleteTextures(1, &texture); }
    GLuint texture = 0;
};

// Offsets of the shown texture window: s runs from -u to 1 + u across the viewport. So -0.25 shows
// the middle half, 0.25 to 0.75, and 0.25 shows -0.25 to 1.25 with the texture repeating.
struct WindowCase {
    float u, v;
};

TEST_F(ScreenQuadTest, TextureWindowIsSymmetricAboutTheCentre) {
    // Viewport (0, 72, 640, 336); the ortho's bottom is 72 and its top 336, so
    // window row 72 + r sits at quad height 72 + (r + 0.5) * 264 / 336.
    const WindowCase cases[] = {{0.0f, 0.0f}, {-0.25f, -0.25f}, {0.25f, 0.0f}, {-0.1f, 0.3f}};
    // Both borders, the pixels beside them and points inside, so that a shift and a wrong scale
    // both show.
    const int columns[] = {0, 1, 160, 319, 320, 480, 638, 639};
    const int rows[] = {0, 1, 100, 200, 334, 335};
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.u << " v " << c.v);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        DrawScreenQuad(texture, c.u, c.v);
        for (int x : columns) {
            for (int r : rows) {
                // For u = -0.25, column 0 gives 0.25 + 0.5 * 0.5 / 640 = 0.2504, texel 64, and
                // column 639 gives 0.7496, texel 191: equally far from the two ends.
                const double s = -c.u + (1.0 + 2.0 * c.u) * (x + 0.5) / 640.0;
                const double quadY = 72.0 + (r + 0.5) * 264.0 / 336.0;
                // The divisor is the full 336, not the visible 264, so the lowest visible row does
                // not start at t = 0. For v = 0 and row 0, 72.39 / 336 = 0.2155, which is texel
                // 55.
                const double t = -c.v + (1.0 + 2.0 * c.v) * quadY / 336.0;
                const Rgb p = ReadPixel(x, 72 + r);
                // A texel boundary may fall on a pixel centre: allow one texel.
                EXPECT_NEAR(p.r, TexelAt(s), 1) << "x " << x << " row " << r;
                EXPECT_NEAR(p.g, TexelAt(t), 1) << "x " << x << " row " << r;
            }
        }
    }
}

TEST_F(ScreenQuadTest, CoversTheViewportOnly) {
    glColor4f(1, 1, 1, 1);
    DrawScreenQuad(texture, 0.0f, 0.0f);
    // The bands above and below the letterbox stay black.
    for (int x : {0, 320, 639}) {
        // 71 and 408 are the rows directly outside the viewport, which covers rows 72 to 407.
        for (int y : {0, 71, 408, 479}) {
            const Rgb p = ReadPixel(x, y);
            EXPECT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
        }
    }
    const Rgb inside = ReadPixel(639, 407);
    EXPECT_GT(inside.r, 250);
    EXPECT_GT(inside.g, 250);
}

TEST_F(ScreenQuadTest, AlphaScalesWhatIsAdded) {
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> before = ReadFrame();
    // With alpha 0 the source term vanishes, so even a coloured background must come back byte for
    // byte.
    glColor4f(1, 1, 1, 0);
    DrawScreenQuad(texture, 0.0f, 0.0f);
    EXPECT_EQ(ReadFrame(), before);

    // Half alpha adds half the texel to what was there.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    DrawScreenQuad(texture, 0.0f, 0.0f);
    const Rgb full = ReadPixel(639, 407);
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 0.5f);
    DrawScreenQuad(texture, 0.0f, 0.0f);
    const Rgb half = ReadPixel(639, 407);
    glClearColor(0, 0, 0, 0);
    // The background 0.2 is 51 of 255. A full texel of 255 gives about 51 + 127 = 178; the
    // tolerance of 2 absorbs rounding.
    EXPECT_NEAR(half.r, 51 + full.r / 2, 2);
    EXPECT_NEAR(half.g, 51 + full.g / 2, 2);
}

TEST_F(ScreenQuadTest, LeavesBlendingOnAndRestoresTextureAndColour) {
    // Blending starts off with other factors, so the values found later can only come from the
    // draw.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    // A modelview matrix other than the identity makes a missing restore visible.
    glTranslatef(1, 2, 3);
    GLint modelviewDepth = 0, projectionDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    GLfloat projection[16], projectionAfter[16], modelview[16], modelviewAfter[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    DrawScreenQuad(texture, -0.1f, -0.1f);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE);
    // Depth testing was on before the draw and stays off after it, unlike the texture switch,
    // which returns to its earlier state.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), other);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[2], 0.75f);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projectionAfter[i], projection[i]);
        EXPECT_EQ(modelviewAfter[i], modelview[i]);
    }
    glDeleteTextures(1, &other);
    glDisable(GL_BLEND);
}

TEST_F(ScreenQuadTest, TexturesEvenWhenTexturingWasOff) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    DrawScreenQuad(texture, 0.0f, 0.0f);
    // An untextured quad would be white everywhere; the texture gives a dark
    // lower-left corner of the shown window.
    const Rgb p = ReadPixel(0, 72);
    // Only red is tested: column 0 is texel 0 in s, while green is already about 55 in the lowest
    // visible row.
    EXPECT_LT(p.r, 4);
}

}  // namespace
