// Each built-in resource missing in turn, as if the program had been built
// without it: what the start-up loading makes, whether the first flash starts,
// whether music starts, and that the show keeps drawing frames whatever is missing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "timeline/show_driver.h"
#include "assets/asset_loader.h"
#include "assets/music.h"
#include "render/font.h"
#include "support/cheap_frames.h"
#include "support/gl_test_context.h"
#include "support/hidden_resources.h"
#include "support/pixels.h"
#include "support/sixty_fps.h"
#include "support/show_observer.h"
#include "timeline/colour_fader.h"
#include "timeline/sequencer.h"

namespace {

// What LoadAssets has made: one flag per asset, in the loading order.
struct Made {
    int font, particleTexture, backgroundTexture, creditsLogo, sceneLogo, music;
};

struct MissingCase {
    int id;
    bool loads;  // LoadAssets returns 0
    Made made;
};

// Also the case's name.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << "Resource" << c.id; }

// Loading stops at the first picture that fails: what came before stays, nothing
// after it is made, the music does not start. A missing module is no failure.
constexpr MissingCase kCases[] = {
    {104, false, {0, 0, 0, 0, 0, 0}},
    {106, false, {1, 0, 0, 0, 0, 0}},
    {103, false, {1, 1, 0, 0, 0, 0}},
    {105, false, {1, 1, 1, 0, 0, 0}},
    {107, false, {1, 1, 1, 1, 0, 0}},
    {108, true, {1, 1, 1, 1, 1, 0}},
};

Made WhatWasMade() {
    return {ActiveFont() == &assets.textFont && assets.textFont.texture != 0 ? 1 : 0,
            assets.particleTexture != 0 ? 1 : 0,
            assets.backgroundTexture != 0 ? 1 : 0,
            assets.creditsLogo.pixels != nullptr ? 1 : 0,
            assets.sceneLogo.pixels != nullptr ? 1 : 0,
            CurrentMusicSource().data != nullptr ? 1 : 0};
}

uint64_t HashFrame() {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : ReadFrame()) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// 40 s of show, past the credits and the transition into the first morph.
std::vector<uint64_t> RunShowPictures() {
    std::vector<uint64_t> pictures;
    DrawEightPixelFrames();
    int frame = 0;
    while (NextFrameTime() < 40000) {
        // Only the compared pictures are drawn whole.
        const bool pictured = ++frame % 120 == 0;
        if (pictured) DrawWholeFrames();
        RunShowFrame();
        EXPECT_LT(CurrentSceneIndex(), 3) << "at " << ShowTime() << " ms";
        if (pictured) {
            pictures.push_back(HashFrame());
            DrawEightPixelFrames();
        }
    }
    DrawWholeFrames();
    return pictures;
}

class MissingResourceTest : public GlTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    void TearDown() override {
        ShowAllResources();
        EndShow();
        glDisable(GL_BLEND);
        glShadeModel(GL_FLAT);
    }
};

TEST_P(MissingResourceTest, LoadingStopsWhereTheRulesSayAndTheShowKeepsDrawing) {
    const MissingCase& c = GetParam();
    InitMusic();  // the dummy audio driver: a device that plays nothing
    HideResource(c.id);
    EXPECT_EQ(StartShowAt(5000) == 0, c.loads);
    const Made made = WhatWasMade();
    EXPECT_EQ(made.font, c.made.font);
    EXPECT_EQ(made.particleTexture, c.made.particleTexture);
    EXPECT_EQ(made.backgroundTexture, c.made.backgroundTexture);
    EXPECT_EQ(made.creditsLogo, c.made.creditsLogo);
    EXPECT_EQ(made.sceneLogo, c.made.sceneLogo);
    EXPECT_EQ(made.music, c.made.music);
    // The first flash starts only when every picture loaded.
    EXPECT_EQ(CreditsFader()->started, c.loads ? 1 : 0);

    const std::vector<uint64_t> pictures = RunShowPictures();
    ShutdownMusic();
    if (c.id == 108) {
        // Without its music the show looks exactly as with it.
        ShowAllResources();
        ASSERT_EQ(StartShowAt(5000), 0);
        EXPECT_EQ(WhatWasMade().music, 1);
        EXPECT_EQ(RunShowPictures(), pictures) << "the silent show differs from the full one";
    }
}

INSTANTIATE_TEST_SUITE_P(EachResource, MissingResourceTest, ::testing::ValuesIn(kCases),
                         ::testing::PrintToStringParamName());

}  // namespace
