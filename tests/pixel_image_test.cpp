#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/pixel_image.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

// A malloc'd RGB image, bottom row first: the lower half red, the upper half green.
PixelImage MakeTwoToneImage(int width, int height) {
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
    return {width, height, rgb};
}

bool IsBlack(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

TEST(ConvertToRgbTest, TurnsRowsBottomUpAndReordersTheBytes) {
    // Decoded rows from the top: P00 P01, then P10 P11 (blue, green, red, unused).
    const unsigned char decoded[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    void* block = std::malloc(sizeof decoded);
    std::memcpy(block, decoded, sizeof decoded);
    PixelImage image = {2, 2, block};
    ASSERT_EQ(ConvertToRGB(&image), 0);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    ASSERT_NE(image.pixels, nullptr);
    const unsigned char expected[12] = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};  // P10 P11 P00 P01 as RGB
    EXPECT_EQ(std::memcmp(image.pixels, expected, sizeof expected), 0);
    std::free(image.pixels);
}

TEST(ConvertToRgbTest, NullRecordFailsAndAnEmptyImageConvertsNothing) {
    EXPECT_EQ(ConvertToRGB(nullptr), 1);
    PixelImage empty = {0, -3, std::malloc(4)};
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
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<uint32_t>(value), name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 64);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, 32);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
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
    DrawBitmap(&logo, 110, 120, 450, 150);

    GLfloat zoom = 0;
    glGetFloatv(GL_ZOOM_X, &zoom);
    EXPECT_EQ(zoom, 1.7578125f);
    glGetFloatv(GL_ZOOM_Y, &zoom);
    EXPECT_EQ(zoom, 1.171875f);
    GLfloat raster[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_NEAR(raster[0], 110.0f, 1e-3f);
    EXPECT_NEAR(raster[1], 72.0f + 120.0f * 336.0f / 264.0f, 1e-3f);  // 224.73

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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    GLdouble before[16];
    glGetDoublev(GL_PROJECTION_MATRIX, before);
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);

    PixelImage image = MakeTwoToneImage(64, 64);
    DrawBitmap(&image, 10, 10, 64, 64);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = -1;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    const GLenum unpack[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS};
    const GLint defaults[] = {4, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        glGetIntegerv(unpack[i], &value);
        EXPECT_EQ(value, defaults[i]);
    }
    GLdouble after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
    EXPECT_EQ(value, projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
    EXPECT_EQ(value, modelviewDepth);
    EXPECT_FALSE(IsBlack(ReadPixel(20, 72 + 20)));
    glDisable(GL_DEPTH_TEST);
    std::free(image.pixels);
}

TEST_F(GlTest, DrawBitmapDrawsNothingWhenTheRasterPositionIsOutside) {
    PixelImage image = MakeTwoToneImage(64, 64);
    struct Case {
        int x, y;
    };
    // Inside means x from 0 to 640 and y + 72 from 72 to 336.
    const Case outside[] = {{-1, 10}, {10, -1}, {641, 10}, {10, 265}, {-300, -300}};
    for (const Case& c : outside) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawBitmap(&image, c.x, c.y, 64, 64);
        EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    DrawBitmap(nullptr, 10, 10, 64, 64);
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    std::free(image.pixels);
}

TEST_F(GlTest, DrawBitmapReachesPastTheViewportTop) {
    PixelImage logo = MakeTwoToneImage(256, 128);
    DrawBitmap(&logo, 380, 170, 256, 128);
    // Lower edge at 72 + 170 * 336 / 264 = 288.36, upper edge 128 rows higher at
    // 416.36, past the viewport's top at 408.
    EXPECT_TRUE(IsBlack(ReadPixel(400, 287)));
    EXPECT_FALSE(IsBlack(ReadPixel(400, 288)));
    EXPECT_FALSE(IsBlack(ReadPixel(400, 410)));
    EXPECT_FALSE(IsBlack(ReadPixel(635, 415)));
    EXPECT_TRUE(IsBlack(ReadPixel(400, 416)));
    EXPECT_TRUE(IsBlack(ReadPixel(379, 300)));
    EXPECT_FALSE(IsBlack(ReadPixel(380, 300)));
    std::free(logo.pixels);
}

}  // namespace
