/*
 * Checks how decoded pictures become RGB pixels, then GL textures, then rectangles on the window.
 * ConvertToRGB works on the pixel record in memory; CreateTexture returns a texture name for scene
 * use, while CreateBitmapTexture stores one in the record, and DrawBitmap draws nothing until that
 * has been done. The drawing tests work in a 640 by 480 window whose viewport is 336 rows high and
 * starts at row 72, with 264 units of height spread over those rows. Results are read back as
 * feedback vertices, window pixels and GL state. The pixel memory stays with the test, which frees
 * it at the end.
 */
#include <GL/gl.h>
// GL_CLAMP_TO_EDGE is OpenGL 1.2: Windows' gl.h stops at 1.1.
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/pixel_image.h"
#include "support/gl_feedback.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

// A malloc'd RGB image, bottom row first: the lower half red, the upper half green.
PixelImage MakeTwoToneImage(int width, int height) {
    // The caller owns this block and releases it with free through the record's pixels.
    auto* rgb = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width * height * 3)));
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = rgb + (row * width + x) * 3;
            const bool lower = row < height / 2;
            p[0] = lower ? 255 : 0;
            p[1] = lower ? 0 : 255;
            p[2] = 0;
        }
    }
    // The last field is the texture name. It is 0 until CreateBitmapTexture fills it in.
    return {width, height, rgb, 0};
}

bool IsBlack(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

TEST(ConvertToRgbTest, TurnsRowsBottomUpAndReordersTheBytes) {
    // Decoded rows from the top: P00 P01, then P10 P11 (blue, green, red, unused).
    const unsigned char decoded[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    // The record gets a heap block, not the array itself, because the test frees whatever
    // image.pixels points to after the call.
    void* block = std::malloc(sizeof decoded);
    std::memcpy(block, decoded, sizeof decoded);
    PixelImage image = {2, 2, block, 0};
    ASSERT_EQ(ConvertToRGB(&image), 0);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    ASSERT_NE(image.pixels, nullptr);
    // The first pixel out is P10: 7, 8, 9 in the order blue, green, red becomes 9, 8, 7. The
    // fourth byte of each pixel is dropped, so 16 bytes shrink to 12 and no 99 may turn up.
    const unsigned char expected[12] = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};  // P10 P11 P00 P01 as RGB
    EXPECT_EQ(std::memcmp(image.pixels, expected, sizeof expected), 0);
    std::free(image.pixels);
}

TEST(ConvertToRgbTest, NullRecordFailsAndAnEmptyImageConvertsNothing) {
    EXPECT_EQ(ConvertToRGB(nullptr), 1);
    // A size with no pixels counts as success, not failure. The record keeps its width and height,
    // even the negative one, and its pixels can still be freed.
    PixelImage empty = {0, -3, std::malloc(4), 0};
    EXPECT_EQ(ConvertToRGB(&empty), 0);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, -3);
    std::free(empty.pixels);
}

TEST_F(GlTest, CreateTextureMakesAThreeComponentLinearTexture) {
    PixelImage image = MakeTwoToneImage(64, 32);
    const uint32_t name = CreateTexture(&image);
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    GLint value = 0;
    // CreateTexture leaves the new texture bound, and the level and parameter queries below rely
    // on that, as they ask about the bound texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<uint32_t>(value), name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 64);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, 32);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    // The internal format may be reported as the old component count 3, as GL_RGB or as the sized
    // GL_RGB8, so each of them passes.
    EXPECT_TRUE(value == 3 || value == GL_RGB || value == GL_RGB8) << value;
    const GLenum parameters[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    const GLint expected[] = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    for (int i = 0; i < 4; ++i) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &value);
        EXPECT_EQ(value, expected[i]);
    }
    // The image is neither changed nor freed.
    EXPECT_EQ(static_cast<unsigned char*>(image.pixels)[0], 255);
    std::free(image.pixels);
    GLuint texture = name;
    glDeleteTextures(1, &texture);
}

TEST_F(GlTest, DrawBitmapPlacesAndScalesTheCreditsLogo) {
    PixelImage logo = MakeTwoToneImage(256, 128);
    // DrawBitmap needs the texture this call stores in the record; without it the capture would
    // come back empty.
    ASSERT_EQ(CreateBitmapTexture(&logo), 0);
    // The lower-left corner at window (110, 72 + 120 * 336 / 264 = 224.73),
    // taken exactly; 450 x 150 pixels, the zoom 450 / 256 = 1.7578125 across
    // and 150 / 128 = 1.171875 up; the whole picture once. The quad covers the
    // whole pixels whose centres lie in that rectangle, columns 110 to 559 and
    // rows 225 to 374, and its coordinates put the picture's bottom edge at
    // 224.73: row 225's lower edge is (225 - 224.73) / 1.171875 texels in.
    const auto drawn = CaptureFeedback([&] { DrawBitmap(&logo, 110, 120, 450, 150); });
    ASSERT_FALSE(drawn.empty());
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    const double cornerY = 72.0 + 120.0 * 336.0 / 264.0;
    for (const FeedbackPrimitive& p : drawn) {
        for (const FeedbackVertex& v : p.vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::min(bottom, v.y);
            top = std::max(top, v.y);
            // Multiplying s by the picture's width gives texels. At the right edge, x = 560, that
            // is 450 / 1.7578125 = 256, the full width.
            EXPECT_NEAR(v.s * 256.0, (v.x - 110.0) / 1.7578125, 0.01);
            // At the top edge, y = 375, this gives 128.23 texels, slightly more than the picture
            // has. The centre of the last row, 374.5, gives 127.8 and still falls inside it.
            EXPECT_NEAR(v.t * 128.0, (v.y - cornerY) / 1.171875, 0.01);
            EXPECT_EQ(v.a, 1.0f);
        }
    }
    EXPECT_EQ(left, 110.0f);
    EXPECT_EQ(right, 560.0f);
    EXPECT_EQ(bottom, 225.0f);
    EXPECT_EQ(top, 375.0f);
    // Feedback mode returns vertices and puts no pixels in the window, so the logo is drawn once
    // more for the probes.
    DrawBitmap(&logo, 110, 120, 450, 150);

    // Window rows 225 to 374 and columns 110 to 559; bottom row of the image first.
    struct Probe {
        int x, y;
        bool lit;
        bool red;
    };
    const Probe probes[] = {
        {110, 225, true, true},   {559, 225, true, true},   {109, 230, false, false}, {560, 230, false, false},
        {300, 224, false, false}, {300, 374, true, false},  {300, 375, false, false}, {300, 290, true, true},
        {300, 310, true, false},  {559, 374, true, false},
    };
    // The halves meet 64 * 1.171875 = 75 rows above the lower edge, at 299.73. Row 290 is
    // therefore red and row 310 green.
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const Rgb c = ReadPixel(p.x, p.y);
        EXPECT_EQ(!IsBlack(c), p.lit);
        if (p.lit) {
            EXPECT_EQ(c.r == 255, p.red);
        }
    }
    std::free(logo.pixels);
}

TEST_F(GlTest, DrawBitmapRestoresWhatItSavesAndLeavesTheDefaultsItSets) {
    PixelImage image = MakeTwoToneImage(64, 64);
    ASSERT_EQ(CreateBitmapTexture(&image), 0);
    // 1 is not GL's initial alignment, so the 4 found after the draw shows that DrawBitmap sets it
    // and does not put the caller's value back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // These values are exact in binary, so they can be compared for equality after the draw.
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
    glTexCoord2f(0.375f, 0.625f);
    // The draw starts in projection mode and must end in modelview mode: the matrix mode is left
    // at a fixed value, while the projection matrix itself has to come back unchanged.
    glMatrixMode(GL_PROJECTION);
    GLdouble before[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    GLint projectionDepth = 0, modelviewDepth = 0;
    // Equal stack depths before and after show that each matrix push was matched by a pop.
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

    DrawBitmap(&image, 10, 10, 64, 64);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport leaves 72 dark rows below and 480 - 408 = 72 above.
    const GLint letterbox[4] = {0, 72, 640, 336};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], letterbox[i]);
    GLfloat current[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, current);
    const GLfloat colour[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(current[i], colour[i]);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current);
    EXPECT_EQ(current[0], 0.375f);
    EXPECT_EQ(current[1], 0.625f);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);
    GLdouble after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
    EXPECT_EQ(value, projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
    EXPECT_EQ(value, modelviewDepth);
    // Drawn at full strength whatever the current colour.
    const Rgb lit = ReadPixel(20, 72 + 20);
    EXPECT_EQ(lit.r, 255);
    EXPECT_EQ(lit.g, 0);
    glDisable(GL_DEPTH_TEST);
    std::free(image.pixels);
}

TEST_F(GlTest, DrawBitmapDrawsNothingWhenTheRasterPositionIsOutside) {
    PixelImage image = MakeTwoToneImage(64, 64);
    ASSERT_EQ(CreateBitmapTexture(&image), 0);
    struct Case {
        int x, y;
    };
    // Inside means x from 0 to 640 and y + 72 from 72 to 336.
    const Case outside[] = {{-1, 10}, {10, -1}, {641, 10}, {10, 265}, {-300, -300}};
    // The lower-left corner alone decides. At x = -1, 63 of the 64 columns would still be in the
    // window, yet the whole picture is dropped and not clipped. A y of 265 lands at 72 + 265 * 336
    // / 264 = 409.27, just past the top at 408.
    for (const Case& c : outside) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawBitmap(&image, c.x, c.y, 64, 64);
        EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    // A null record is accepted and draws nothing.
    DrawBitmap(nullptr, 10, 10, 64, 64);
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    std::free(image.pixels);
}

TEST_F(GlTest, DrawBitmapReachesPastTheViewportTop) {
    PixelImage logo = MakeTwoToneImage(256, 128);
    ASSERT_EQ(CreateBitmapTexture(&logo), 0);
    DrawBitmap(&logo, 380, 170, 256, 128);
    // Lower edge at 72 + 170 * 336 / 264 = 288.36, upper edge 128 rows higher at
    // 416.36, past the viewport's top at 408.
    EXPECT_TRUE(IsBlack(ReadPixel(400, 287)));
    // A row is lit when its centre lies inside the rectangle: 288.5 is above 288.36, 287.5 is not.
    // At the top, 415.5 is below 416.36 but 416.5 is beyond it.
    EXPECT_FALSE(IsBlack(ReadPixel(400, 288)));
    EXPECT_FALSE(IsBlack(ReadPixel(400, 410)));
    EXPECT_FALSE(IsBlack(ReadPixel(635, 415)));
    EXPECT_TRUE(IsBlack(ReadPixel(400, 416)));
    EXPECT_TRUE(IsBlack(ReadPixel(379, 300)));
    EXPECT_FALSE(IsBlack(ReadPixel(380, 300)));
    std::free(logo.pixels);
}

}  // namespace

namespace {

// The pixels go up once, when the bitmap is made: later draws show them as
// they were then, the texture outlives every draw, and an image without its
// texture (or a null record) gets none and draws nothing.
TEST_F(GlTest, CreateBitmapTextureUploadsOnceAndDrawBitmapOnlyBindsIt) {
    EXPECT_EQ(CreateBitmapTexture(nullptr), 1);
    PixelImage image = MakeTwoToneImage(64, 64);
    // The record has pixels but its texture is still 0, and DrawBitmap does not make one by
    // itself.
    DrawBitmap(&image, 10, 10, 64, 64);
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    PixelImage empty = {64, 64, nullptr, 0};
    EXPECT_EQ(CreateBitmapTexture(&empty), 1);
    EXPECT_EQ(empty.texture, 0u);

    // With 0 bound beforehand, the check below shows that creating the texture does not leave it
    // bound, unlike CreateTexture.
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_EQ(CreateBitmapTexture(&image), 0);
    ASSERT_NE(image.texture, 0u);
    GLint value = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    const GLenum parameters[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    // Nearest filtering and edge clamping keep the picture's texels unblended and stop one edge
    // from wrapping round to the other, where CreateTexture uses linear and repeat.
    const GLint expected[4] = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    for (int i = 0; i < 4; ++i) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &value);
        EXPECT_EQ(value, expected[i]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    std::memset(image.pixels, 0, 64 * 64 * 3);  // what a per-draw upload would now show
    for (int draw = 0; draw < 3; ++draw) {
        glClear(GL_COLOR_BUFFER_BIT);
        DrawBitmap(&image, 10, 10, 64, 64);
        EXPECT_EQ(ReadPixel(20, 72 + 20).r, 255);
        // The lower edge is at 72 + 10 * 336 / 264 = 84.73. Row 132 is about 47 rows above it, in
        // the green upper half, while row 92 is in the red one.
        EXPECT_EQ(ReadPixel(20, 72 + 60).g, 255);
        EXPECT_TRUE(glIsTexture(image.texture));
    }
    std::free(image.pixels);
}

TEST_F(GlTest, DrawBitmapAddsAtFullStrengthUnderSourceAlphaBlending) {
    PixelImage image = MakeTwoToneImage(64, 64);
    ASSERT_EQ(CreateBitmapTexture(&image), 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // If this colour reached the picture, its alpha of 0.5 would halve the added light to about
    // 128. The 255 read below shows that it does not.
    glColor4f(1.0f, 8.0f, 8.0f, 0.5f);  // the sprites' colour, which the scene logo follows
    DrawBitmap(&image, 10, 10, 64, 64);
    EXPECT_EQ(ReadPixel(20, 72 + 20).r, 255);
    EXPECT_EQ(ReadPixel(20, 72 + 60).g, 255);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    std::free(image.pixels);
}

}  // namespace
