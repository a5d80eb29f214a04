// The pictures and the module prepared on start-up's thread: the loader makes
// from them exactly what it makes by itself, stops at the same failing
// picture, and leaves what it did not take for the discard.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/asset_loader.h"
#include "assets/asset_preparation.h"
#include "assets/music.h"
#include "assets/music_renderer.h"
#include "assets/resource_table.h"
#include "render/font.h"
#include "support/gl_test_context.h"
#include "support/hidden_resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads level 0 back as tightly packed RGB. Name 0 gives an empty vector, so a texture missing
// from both loads compares equal and one missing from a single load does not.
Bytes TextureBytes(uint32_t texture) {
    if (texture == 0) return {};
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Bytes bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // The buffer has no room for row padding. With the default alignment of 4, a row whose length
    // is not a multiple of four would be padded and the write would run past the end; the default
    // is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return bytes;
}

Bytes ImageBytes(const PixelImage& image) {
    if (image.pixels == nullptr) return {};
    const auto* first = static_cast<const unsigned char*>(image.pixels);
    return Bytes(first, first + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
}

// A null block and a block of size 0 both come out empty, so the comparisons treat them alike.
Bytes BlockBytes(const void* data, uint32_t size) {
    if (data == nullptr) return {};
    const auto* first = static_cast<const unsigned char*>(data);
    return Bytes(first, first + size);
}

// Everything LoadAssets leaves behind, byte for byte.
struct Loaded {
    int result;
    int fontActive;
    // `music` is the block kept in `assets`, `playing` the one that CurrentMusicSource reports;
    // they are compared separately.
    Bytes font, particle, background, creditsLogo, sceneLogo, music, playing;

    // The defaulted comparison takes in each member, including any added later.
    bool operator==(const Loaded&) const = default;
};

// Runs the load and copies its results out of the textures and the global `assets`. The copies
// outlive Clear, which lets two loads made one after the other be compared.
Loaded LoadAndLook() {
    Loaded l = {};
    l.result = LoadAssets();
    l.fontActive = ActiveFont() == &assets.textFont ? 1 : 0;
    l.font = TextureBytes(assets.textFont.texture);
    l.particle = TextureBytes(assets.particleTexture);
    l.background = TextureBytes(assets.backgroundTexture);
    l.creditsLogo = ImageBytes(assets.creditsLogo);
    l.sceneLogo = ImageBytes(assets.sceneLogo);
    l.music = BlockBytes(assets.musicBlock.data, assets.musicBlock.size);
    l.playing = BlockBytes(CurrentMusicSource().data, CurrentMusicSource().size);
    return l;
}

class AssetPreparationTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        Clear();
    }
    void TearDown() override { Clear(); }
    // Used by the fixture and also between loads inside a test, so that the second load cannot
    // find anything of the first.
    static void Clear() {
        DiscardPreparedAssets();
        ShutdownMusic();
        ResetAssets();
        ShowAllResources();
    }
};

// Each resource missing in turn (0: none), loaded serially and from a
// preparation made with the same resource missing.
TEST_F(AssetPreparationTest, LoadingFromThePreparationMakesWhatLoadingAloneMakes) {
    // The pictures stand in the order in which the loader takes them, then the module.
    const int hidden[] = {0, 104, 106, 103, 105, 107, 108};
    for (int id : hidden) {
        SCOPED_TRACE(id);
        Clear();
        if (id != 0) HideResource(id);
        const Loaded alone = LoadAndLook();

        Clear();
        // Clear has made all resources visible again, so this one is hidden anew, and before the
        // preparation starts, which could otherwise still find it.
        if (id != 0) HideResource(id);
        StartAssetPreparation();
        const Loaded prepared = LoadAndLook();
        DiscardPreparedAssets();

        EXPECT_EQ(prepared.result, alone.result);
        EXPECT_EQ(prepared.fontActive, alone.fontActive);
        EXPECT_EQ(prepared.font, alone.font);
        EXPECT_EQ(prepared.particle, alone.particle);
        EXPECT_EQ(prepared.background, alone.background);
        EXPECT_EQ(prepared.creditsLogo, alone.creditsLogo);
        EXPECT_EQ(prepared.sceneLogo, alone.sceneLogo);
        EXPECT_EQ(prepared.music, alone.music);
        EXPECT_EQ(prepared.playing, alone.playing);
        // The lines above show which member differs; this one also catches a member that has no
        // line of its own.
        EXPECT_TRUE(prepared == alone);
    }
    // The full set really was loaded in the last rounds' comparisons.
    Clear();
    StartAssetPreparation();
    const Loaded full = LoadAndLook();
    // Two equally empty results would satisfy the comparisons above, so this load is held against
    // fixed figures: a logo of 256 x 128 pixels at three bytes each is 98304 bytes.
    EXPECT_EQ(full.result, 0);
    EXPECT_EQ(full.creditsLogo.size(), 256u * 128u * 3u);
    EXPECT_FALSE(full.playing.empty());
}

TEST_F(AssetPreparationTest, WhatAFailedPictureLeftIsThereUntilTheDiscard) {
    HideResource(106);
    StartAssetPreparation();
    EXPECT_EQ(LoadAssets(), 1);
    // The loader took the glyph sheet and the failed glow, nothing after them.
    PixelImage image = {0, 0, nullptr, 0};
    int loaded = 0;
    // The call returns 0 when it hands a picture over and 1 when there is none to take. `loaded`
    // tells separately whether the picture itself was read successfully.
    EXPECT_EQ(TakePreparedPicture(104, &image, &loaded), 1);
    EXPECT_EQ(TakePreparedPicture(106, &image, &loaded), 1);
    ASSERT_EQ(TakePreparedPicture(103, &image, &loaded), 0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 256);
    // Taking the picture passes its pixels to the caller, so the discard below does not release
    // them.
    std::free(image.pixels);
    // The module stays for the discard, which frees it and the logos.
    DiscardPreparedAssets();
    ResourceBlock block = {nullptr, 0};
    MusicRenderer* renderer = nullptr;
    EXPECT_EQ(TakePreparedMusic(&block, &renderer), 1);
    EXPECT_EQ(TakePreparedPicture(105, &image, &loaded), 1);
}

TEST_F(AssetPreparationTest, ThePreparedPlayerPlaysWhatAFreshOnePlays) {
    const EmbeddedResource* module = FindEmbeddedResource(kMusicModule, kResourceTypeRCDATA);
    ASSERT_NE(module, nullptr);
    StartAssetPreparation();
    ResourceBlock block = {nullptr, 0};
    MusicRenderer* prepared = nullptr;
    // Both the module's bytes and the opened player come out of one call and belong to the test
    // from here on.
    ASSERT_EQ(TakePreparedMusic(&block, &prepared), 0);
    EXPECT_EQ(BlockBytes(block.data, block.size), BlockBytes(module->data, module->size));
    ASSERT_NE(prepared, nullptr);
    MusicRenderer* fresh = OpenMusicRenderer(module->data, module->size, kMusicOutputRate);
    ASSERT_NE(fresh, nullptr);
    // Room for 44100 frames of two samples, 88200 values in each buffer.
    std::vector<int16_t> a(2 * 44100), b(2 * 44100);
    EXPECT_EQ(RenderMusic(prepared, a.data(), 44100), 44100u);
    EXPECT_EQ(RenderMusic(fresh, b.data(), 44100), 44100u);
    // Equal output also shows that preparing the player has not moved it on from the start of the
    // module.
    EXPECT_EQ(a, b);
    // Both players are closed before the block is freed, in case one still reads from it.
    CloseMusicRenderer(fresh);
    CloseMusicRenderer(prepared);
    std::free(block.data);
    // Taken once only; without a preparation the loader is on its own.
    EXPECT_EQ(TakePreparedMusic(&block, &prepared), 1);
    DiscardPreparedAssets();
    PixelImage image = {0, 0, nullptr, 0};
    int loaded = 0;
    EXPECT_EQ(TakePreparedPicture(104, &image, &loaded), 1);
}

}  // namespace
