/*
 * Checks LoadAssets through the global `assets`: a full load, a load with one resource hidden, the
 * reset, and the look of the drawn pictures. The hidden resources and `assets` are state shared by
 * the tests, so the fixture clears both before and after each one. The helpers work on the
 * textures and pixels that a load has left, so they come after LoadAssets and need the GL context
 * of the fixture.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/asset_loader.h"
#include "assets/resource_table.h"
#include "render/font.h"
#include "support/gl_test_context.h"
#include "support/hidden_resources.h"
#include "support/pixels.h"

namespace {

class AssetLoaderTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ResetAssets();
        ShowAllResources();
    }
    void TearDown() override {
        ResetAssets();
        ShowAllResources();
    }
};

void ExpectTextureSize(uint32_t texture, int width, int height) {
    // Stops here on name 0, since the size queries would otherwise read the default texture. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(texture, 0u);
    EXPECT_TRUE(glIsTexture(texture));
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, height);
}

// A logo kept as an RGB screen bitmap: 256 x 128, 3 bytes a pixel, bottom row
// first. Its lettering is light on black: the bottom row is dark, the middle lit.
void ExpectLogo(const PixelImage& logo) {
    EXPECT_EQ(logo.width, 256);
    EXPECT_EQ(logo.height, 128);
    // Leaves the helper before the loops below read through a null pointer.
    ASSERT_NE(logo.pixels, nullptr);
    const auto* rgb = static_cast<const unsigned char*>(logo.pixels);
    int bottom = 0, brightest = 0;
    // The first 768 bytes are the bottom row, so this takes the brightest channel value in it; a
    // picture stored top row first could not be told apart if both edges are dark.
    for (int i = 0; i < 256 * 3; ++i) bottom = std::max<int>(bottom, rgb[i]);
    for (int i = 0; i < 256 * 128 * 3; ++i) brightest = std::max<int>(brightest, rgb[i]);
    EXPECT_LT(bottom, 40);
    EXPECT_GT(brightest, 200);
    // Blue leads: the last byte of the brightest lettering's pixels.
    long red = 0, blue = 0;
    // Steps one pixel at a time. The sums run over the whole picture, since black pixels add
    // nothing to either; at most 32768 x 255 = 8355840 each, which fits a long.
    for (int i = 0; i < 256 * 128 * 3; i += 3) {
        red += rgb[i];
        blue += rgb[i + 2];
    }
    EXPECT_GT(blue, red);
}

TEST_F(AssetLoaderTest, LoadsEveryAsset) {
    ASSERT_EQ(LoadAssets(), 0);
    EXPECT_EQ(ActiveFont(), &assets.textFont);
    ExpectTextureSize(assets.textFont.texture, 256, 128);
    // The first and the last of 128 consecutive display lists must both belong to the font.
    EXPECT_TRUE(IsFontGlyph(&assets.textFont, assets.textFont.listBase));
    EXPECT_TRUE(IsFontGlyph(&assets.textFont, assets.textFont.listBase + 127));
    ExpectTextureSize(assets.particleTexture, 64, 64);
    ExpectTextureSize(assets.backgroundTexture, 512, 256);
    EXPECT_NE(assets.particleTexture, assets.backgroundTexture);
    {
        SCOPED_TRACE("credits logo");
        ExpectLogo(assets.creditsLogo);
    }
    {
        SCOPED_TRACE("scene logo");
        ExpectLogo(assets.sceneLogo);
    }
    // The module is copied when the build carries one.
    const EmbeddedResource* module = FindEmbeddedResource(108, kResourceTypeRCDATA);
    if (module == nullptr) {
        EXPECT_EQ(assets.musicBlock.data, nullptr);
    } else {
        // The pointer is asserted, not just expected, because memcmp below reads through it.
        ASSERT_NE(assets.musicBlock.data, nullptr);
        EXPECT_EQ(assets.musicBlock.size, module->size);
        EXPECT_EQ(std::memcmp(assets.musicBlock.data, module->data, module->size), 0);
    }
}

TEST_F(AssetLoaderTest, StopsAtTheFirstPictureThatFails) {
    // One row for each picture: the resource to hide and which assets must exist afterwards. The
    // rows follow the loading order, so each has one more true than the row before. Hiding 103,
    // for example, leaves the font and the particle texture but no background and neither logo.
    struct Case {
        int hidden;
        bool font, particle, background, creditsLogo, sceneLogo;
    };
    const Case cases[] = {
        {104, false, false, false, false, false}, {106, true, false, false, false, false},
        {103, true, true, false, false, false},   {105, true, true, true, false, false},
        {107, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        // Each round starts from nothing loaded and nothing hidden, so an asset left by the round
        // before cannot pass for a new one and just one picture is missing.
        ResetAssets();
        ShowAllResources();
        HideResource(c.hidden);
        EXPECT_EQ(LoadAssets(), 1);
        // The font becomes the active one as soon as its own picture is loaded, even when a later
        // picture fails.
        EXPECT_EQ(ActiveFont() == &assets.textFont, c.font);
        EXPECT_EQ(assets.textFont.texture != 0, c.font);
        if (c.font) {
            EXPECT_TRUE(IsFontGlyph(&assets.textFont, assets.textFont.listBase));
        }
        EXPECT_EQ(assets.particleTexture != 0, c.particle);
        EXPECT_EQ(assets.backgroundTexture != 0, c.background);
        EXPECT_EQ(assets.creditsLogo.pixels != nullptr, c.creditsLogo);
        EXPECT_EQ(assets.sceneLogo.pixels != nullptr, c.sceneLogo);
        // The music is not started when a picture failed.
        EXPECT_EQ(assets.musicBlock.data, nullptr);
        EXPECT_EQ(assets.musicBlock.size, 0u);
    }
}

TEST_F(AssetLoaderTest, MissingMusicIsNoFailure) {
    // Unlike a missing picture, a missing module leaves the result at 0 and the pictures in place.
    HideResource(108);
    EXPECT_EQ(LoadAssets(), 0);
    EXPECT_EQ(assets.musicBlock.data, nullptr);
    EXPECT_NE(assets.backgroundTexture, 0u);
    EXPECT_NE(assets.sceneLogo.pixels, nullptr);
}

TEST_F(AssetLoaderTest, ResetReturnsEverythingToZero) {
    ASSERT_EQ(LoadAssets(), 0);
    ResetAssets();
    EXPECT_EQ(ActiveFont(), nullptr);
    const ShowAssets zero = {};
    // Comparing the whole struct covers fields added later without naming them here.
    EXPECT_EQ(std::memcmp(&assets, &zero, sizeof zero), 0);
}

// The credits frame as the scene draws it: the logo over black, a line of text
// added beneath it; and the particle scene's backdrop, the scene logo under the
// additively blended background. QUENMAR_SNAPSHOT_DIR keeps them as PNGs.
TEST_F(AssetLoaderTest, CreditsAndBackdropLookRight) {
    ASSERT_EQ(LoadAssets(), 0);
    glColor4f(1, 1, 1, 1);
    DrawBitmap(&assets.creditsLogo, 110, 120, 450, 150);
    glEnable(GL_BLEND);
    // Adds the text's colour to the frame unscaled by alpha, so the black around the glyphs leaves
    // the picture as it is.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.55f, 0.7f, 1.0f, 1.0f);
    PrintText(180, 200, "Vorlask proudly presents");
    glDisable(GL_BLEND);
    const char* dir = std::getenv("QUENMAR_SNAPSHOT_DIR");
    if (dir != nullptr) SaveFramePng(std::string(dir) + "/credits.png");
    // The text's row (window 212 to 223) is lit between x 180 and 468, the
    // letterbox bands stay black, the logo's lettering is bright and blue.
    const std::vector<unsigned char> frame = ReadFrame();
    int textLit = 0, bandLit = 0, logoBlue = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Three bytes a pixel, 640 pixels a row: x 180 in row 212 starts at byte (212 x 640 +
            // 180) x 3 = 407580.
            const unsigned char* p = &frame[static_cast<size_t>((y * 640 + x) * 3)];
            // A sum above 60 of a possible 765 counts as lit, so nearly black pixels do not.
            const bool lit = p[0] + p[1] + p[2] > 60;
            if (y >= 212 && y < 224 && lit) ++textLit;
            // Rows 0 to 71 and 418 to 479 are checked; the ten rows from 408 are left out.
            if ((y < 72 || y >= 408 + 10) && lit) ++bandLit;
            if (y >= 225 && y < 375 && p[2] > 200 && p[2] > p[0]) ++logoBlue;
        }
    }
    EXPECT_GT(textLit, 600);
    EXPECT_EQ(bandLit, 0);
    EXPECT_GT(logoBlue, 3000);

    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    DrawBitmap(&assets.sceneLogo, 380, 170, 256, 128);
    // The background over the whole viewport, added by source alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, assets.backgroundTexture);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The visible heights run from 72 to 336 while the quad starts at 0, so its lowest 72 units
    // are cut off and the texture shows from t = 72 / 336, about 0.21, up to 1.
    glOrtho(0, 640, 72, 336, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(1, 0);
    glVertex2i(640, 0);
    glTexCoord2f(1, 1);
    glVertex2i(640, 336);
    glTexCoord2f(0, 1);
    glVertex2i(0, 336);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    if (dir != nullptr) SaveFramePng(std::string(dir) + "/backdrop.png");
    const Rgb middle = ReadPixel(320, 240);
    EXPECT_GT(middle.g, middle.r);
    EXPECT_GT(middle.g, middle.b);
    // More than nine tenths of a 640 x 336 view, 193536 pixels, must be lit.
    EXPECT_EQ(CountLitPixels(ReadFrame()) > 640 * 336 * 9 / 10, true);
}

}  // namespace
