/*
 * Drives the credits with a clock set by hand and checks what each call of CreditsScene draws and
 * returns. The fixture starts the show and the fader at the same tick; from there each page is one
 * flash of 4700 ms, and the call made when a flash ends moves the page index on. Because that
 * index and the fader live outside the tests, reaching a later page means calling the scene at
 * each boundary in turn. Text is checked as glyphs from GL feedback, while brightness and the logo
 * are checked in pixels read from the frame.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "timeline/show_driver.h"
#include "assets/asset_loader.h"
#include "support/gl_feedback.h"
#include "support/scene_fixture.h"
#include "support/sixty_fps.h"
#include "support/pixels.h"
#include "support/text_readback.h"
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "base/tick_source.h"

namespace {

// Well away from 0, so a time measured from tick 0 instead of from the show's start would give
// wrong pages.
constexpr uint32_t kStart = 50000;

struct ExpectedLine {
    int x, y;
    const char* text;
};

// Indexed by CreditsPageIndex, with lines in the order they are drawn. The first line of each page
// is at 200, the text base for a display 480 high.
const std::vector<ExpectedLine> kPages[5] = {
    {{180, 200, "Vorlask proudly presents"}},
    {{260, 200, "Quenmar #1"}},
    {{266, 200, "Zine Code"}, {272, 180, "Plomwert"}, {272, 140, "Zine GFX"}, {290, 120, "grisk"}},
    {{236, 200, "Installer Code"}, {272, 180, "Plomwert"}, {290, 160, "Jurvo"}},
    {{260, 200, "Intro Code"},
     {302, 180, "qe7"},
     {266, 140, "Intro GFX"},
     {302, 120, "RUV"},
     {272, 100, "VormideX"},
     {266, 60, "Intro MSX"},
     {248, 40, "Velvet Nimra"}},
};

class CreditsSceneTest : public SceneTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // A failure here leaves SetUp before the fader is started.
        ASSERT_EQ(StartShowAt(kStart), 0);
        StartCreditsFader();
        now = kStart;
    }

    // One frame as the show draws it; returns the scene's result.
    int Frame(uint32_t advance) {
        now += advance;
        SetManualTicks(now);
        glClear(GL_COLOR_BUFFER_BIT);
        return CreditsScene();
    }

    uint32_t now = 0;
};

std::vector<TextLine> TextOf(const std::function<void()>& draw) { return ReadTextLines(CaptureFeedback(draw)); }

TEST_F(CreditsSceneTest, EachPageShowsItsLinesAtTheirPlaces) {
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        // Holds for later pages only because the previous turn ended with a call at the flash's
        // last tick.
        ASSERT_EQ(CreditsPageIndex(), page);
        // Mid-flash of this page: the scene's own frame, read back as glyphs.
        now = kStart + static_cast<uint32_t>(page) * 4700 + 2350;
        SetManualTicks(now);
        const std::vector<TextLine> lines = TextOf([] { CreditsScene(); });
        ASSERT_EQ(lines.size(), kPages[page].size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, kPages[page][i].text);
            EXPECT_EQ(lines[i].x, kPages[page][i].x);
            EXPECT_EQ(lines[i].y, kPages[page][i].y);
            // In the flash colour, clamped.
            const float* c = CreditsFader()->colour;
            // The fader's own values may lie outside 0 to 1, so they are clamped before the
            // comparison.
            EXPECT_EQ(lines[i].r, std::clamp(c[0], 0.0f, 1.0f));
            EXPECT_EQ(lines[i].b, std::clamp(c[2], 0.0f, 1.0f));
            EXPECT_EQ(lines[i].a, 0.25f);
        }
        // The flash ends exactly 4700 ms after it started.
        SetManualTicks(kStart + static_cast<uint32_t>(page + 1) * 4700);
        CreditsScene();
    }
    EXPECT_EQ(CreditsPageIndex(), 5);
}

TEST_F(CreditsSceneTest, TextBaseFollowsHalfTheDisplayHeight) {
    // Half the height in whole numbers, less 40: 481 gives 240 - 40 = 200, and 479 gives 239 - 40
    // = 199. A height of 0 goes negative and is not clamped.
    const int heights[][2] = {{480, 200}, {600, 260}, {481, 200}, {479, 199}, {0, -40}};
    for (const auto& h : heights) EXPECT_EQ(CreditsTextBase(h[0]), h[1]) << h[0];
}

TEST_F(CreditsSceneTest, TextRisesAndSinksInTheFlashOverTheFixedLogo) {
    // 60 fps frames through page 0; the text box and a lit spot of the logo.
    int textRed[5] = {};
    // Two times before the midpoint, the midpoint itself and two after it, so both the rise and
    // the fall can be compared.
    const uint32_t probes[5] = {100, 1200, 2350, 3500, 4600};
    int probe = 0;
    std::vector<unsigned char> firstLogo;
    // Stops short of 4700, so page 0 stays up for the whole loop.
    for (uint32_t frame = 0; now - kStart < 4650; ++frame) {
        ASSERT_EQ(Frame(SixtyFpsFrameLength(frame)), 0);
        if (probe < 5 && now - kStart >= probes[probe]) {
            const std::vector<unsigned char> f = ReadFrame();
            // Blue saturates early in the flash; red climbs to 0.8 at its midpoint.
            int red = 0;
            for (int y = 212; y < 224; ++y) {
                for (int x = 180; x < 472; ++x) red += f[(y * 640 + x) * 3];
            }
            textRed[probe++] = red;
            // The logo (window x 110 to 560, y 225 to 375) looks the same throughout.
            std::vector<unsigned char> logo;
            // One pixel inside the logo's edges on each side: 448 by 148 pixels, three bytes each.
            for (int y = 226; y < 374; ++y) {
                logo.insert(logo.end(), f.begin() + (y * 640 + 111) * 3, f.begin() + (y * 640 + 559) * 3);
            }
            if (firstLogo.empty()) firstLogo = logo;
            // The index has already moved on, hence the - 1 to name the probe just taken.
            EXPECT_EQ(logo, firstLogo) << probes[probe - 1];
            EXPECT_GT(CountLitPixels(logo), 1000);
        }
    }
    EXPECT_LT(textRed[0], textRed[1]);
    EXPECT_LT(textRed[1], textRed[2]);
    EXPECT_GT(textRed[2], textRed[3]);
    EXPECT_GT(textRed[3], textRed[4]);
    EXPECT_GT(textRed[2], 20 * textRed[0]);
}

TEST_F(CreditsSceneTest, FrameOnWhichAFlashEndsShowsTheLogoButNoText) {
    // The last millisecond of the flash still draws its line; one tick later the text is gone.
    SetManualTicks(kStart + 4699);
    EXPECT_EQ(TextOf([] { CreditsScene(); }).size(), 1u);

    SetManualTicks(kStart + 4700);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(CreditsScene(), 0);
    EXPECT_EQ(CreditsPageIndex(), 1);
    const std::vector<unsigned char> end = ReadFrame();
    int textLit = 0;
    for (int y = 212; y < 224; ++y) {
        // Counts blue, the channel that saturates early, so even faint text would show.
        for (int x = 180; x < 472; ++x) textLit += end[(y * 640 + x) * 3 + 2] > 0 ? 1 : 0;
    }
    EXPECT_EQ(textLit, 0);
    EXPECT_GT(CountLitPixels(end), 1000);  // the logo
    // The next flash is timed from the tick of the call that ended this one.
    EXPECT_EQ(CreditsFader()->phaseTimer.start, kStart + 4700);

    // The next frame: page 1 from black, its first step possibly at once.
    SetManualTicks(kStart + 4716);
    const std::vector<TextLine> next = TextOf([] { CreditsScene(); });
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].text, "Quenmar #1");
    EXPECT_LE(next[0].b, 6.0f / 117 + 1e-6f);
}

TEST_F(CreditsSceneTest, AfterTheLastPageNothingIsDrawn) {
    // One call per boundary, from 54700 to 73500, takes the index from 0 to 5.
    for (uint32_t page = 1; page <= 5; ++page) {
        SetManualTicks(kStart + page * 4700);
        CreditsScene();
    }
    ASSERT_EQ(CreditsPageIndex(), 5);
    SetManualTicks(kStart + 5 * 4700 + 16);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(CreditsScene(), 1);
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
    // Calling again after the end must change nothing: the result stays 1 and the index stays 5.
    EXPECT_EQ(CreditsScene(), 1);
    // Called directly with the index one past the last page, where it must draw nothing.
    EXPECT_EQ(CaptureFeedback([] { DrawCreditsPage(); }).size(), 0u);
    EXPECT_EQ(CreditsPageIndex(), 5);
}

TEST_F(CreditsSceneTest, LeavesTheMatrixStackAsItFoundIt) {
    GLint before = 0, after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    // Early in a flash, its midpoint, and the ends of the first and second flashes, so the paths
    // with and without text are both covered.
    for (uint32_t t : {16u, 2350u, 4700u, 9400u}) {
        SetManualTicks(kStart + t);
        CreditsScene();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
        EXPECT_EQ(after, before) << t;
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

}  // namespace
