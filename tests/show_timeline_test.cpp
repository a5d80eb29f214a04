// The whole show through the real sequencer, frame by frame on a 60 fps manual
// clock (frames of 16, 17, 17 ms), as a table of times and what the frame shows.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "timeline/show_driver.h"
#include "support/cheap_frames.h"
#include "support/gl_feedback.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "support/sixty_fps.h"
#include "support/text_readback.h"
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

namespace {

constexpr uint32_t kClockStart = 1000000;

class ShowTimelineTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_EQ(StartShowAt(kClockStart), 0);
    }
    void TearDown() override {
        DrawWholeFrames();
        EndShow();
        glDisable(GL_BLEND);
        glShadeModel(GL_FLAT);
    }

    // Draws frames up to the last one before `at`; the next frame is the first at or after it.
    void RunUntil(uint32_t at) {
        while (NextFrameTime() < at) RunShowFrame();
    }
};

// Sum of one colour channel over a window rectangle of the frame.
long Sum(const std::vector<unsigned char>& frame, int channel, int x0, int y0, int x1, int y1) {
    long sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) sum += frame[(y * 640 + x) * 3 + channel];
    }
    return sum;
}

struct Box {
    int x0, y0, x1, y1;  // window pixels, inclusive
};

constexpr Box kCreditsLogo = {110, 224, 560, 375};
constexpr Box kFirstLine = {180, 212, 472, 223};

// Lit pixels of the frame outside the boxes.
int LitOutside(const std::vector<unsigned char>& frame, std::initializer_list<Box> boxes) {
    int lit = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool inside = false;
            for (const Box& b : boxes) inside = inside || (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
            const unsigned char* p = &frame[(y * 640 + x) * 3];
            if (!inside && (p[0] != 0 || p[1] != 0 || p[2] != 0)) ++lit;
        }
    }
    return lit;
}

struct PageMoment {
    uint32_t at;
    int page;
    const char* firstLine;
    size_t lines;
};

TEST_F(ShowTimelineTest, CreditsPagesFollowOneAnotherEvery4700Ms) {
    // Read back as glyphs at mid-flash of each page.
    const PageMoment moments[] = {
        {2350, 0, "Vorlask proudly presents", 1}, {7050, 1, "Quenmar #1", 1},
        {11750, 2, "Zine Code", 4},               {16450, 3, "Installer Code", 3},
        {21150, 4, "Intro Code", 7},
    };
    for (const PageMoment& m : moments) {
        SCOPED_TRACE(m.at);
        RunUntil(m.at);
        const std::vector<TextLine> lines = ReadTextLines(CaptureFeedback([] { RunShowFrame(); }));
        EXPECT_EQ(CreditsPageIndex(), m.page);
        ASSERT_EQ(lines.size(), m.lines);
        EXPECT_EQ(lines[0].text, m.firstLine);
        EXPECT_EQ(lines[0].y, 200);
    }
}

TEST_F(ShowTimelineTest, FirstPageRisesAndSinksBelowTheLogo) {
    // "Vorlask proudly presents": x 180 to 472, window rows 212 to 223.
    struct Probe {
        uint32_t at;
        long red;
    };
    Probe probes[] = {{100, 0}, {800, 0}, {1600, 0}, {2350, 0}, {3100, 0}, {3900, 0}, {4650, 0}};
    for (Probe& p : probes) {
        RunUntil(p.at);
        RunShowFrame();
        const std::vector<unsigned char> frame = ReadFrame();
        // Blue saturates early in the flash; red climbs to 0.8 at its midpoint.
        p.red = Sum(frame, 0, 180, 212, 472, 224);
        SCOPED_TRACE(p.at);
        // Only the logo and the text box are lit.
        EXPECT_EQ(LitOutside(frame, {kCreditsLogo, kFirstLine}), 0);
        EXPECT_GT(Sum(frame, 2, 110, 225, 560, 375), 1000000);  // the logo, at full strength
    }
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(probes[i].red, probes[i - 1].red) << probes[i].at;
    for (size_t i = 4; i < 7; ++i) EXPECT_LT(probes[i].red, probes[i - 1].red) << probes[i].at;
    EXPECT_GT(probes[3].red, 10 * probes[0].red);
    EXPECT_GT(probes[3].red, 10 * probes[6].red);
}

TEST_F(ShowTimelineTest, TransitionFromCreditsToParticles) {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    const GLint stackDepth = depth;

    // The end frame of the last page: logo only; the next frame is only cleared.
    RunUntil(23500);
    ASSERT_EQ(RunShowFrame(), 23500u);
    EXPECT_EQ(CreditsPageIndex(), 5);
    EXPECT_EQ(CurrentSceneIndex(), 0);
    EXPECT_EQ(Sum(ReadFrame(), 2, 180, 40, 472, 224), 0);
    ASSERT_EQ(RunShowFrame(), 23516u);
    EXPECT_EQ(CurrentSceneIndex(), 1);
    EXPECT_EQ(CountLitPixels(ReadFrame()), 0);

    // The rising flash alone, one flat pale green over the viewport.
    for (uint32_t at : {23600u, 25000u, 26500u}) {
        SCOPED_TRACE(at);
        RunUntil(at);
        RunShowFrame();
        const Rgb centre = ReadPixel(320, 240);
        EXPECT_GT(centre.g, 0);
        EXPECT_EQ(ReadPixel(0, 72).g, centre.g);
        EXPECT_EQ(ReadPixel(639, 407).g, centre.g);
        EXPECT_EQ(ReadPixel(100, 300).r, centre.r);
        EXPECT_EQ(ReadPixel(320, 40).g, 0);
        EXPECT_EQ(ParticleSceneView().xAngle, 0.0f);
    }
    // With a step every 50 ms the flash peaks short of its target.
    EXPECT_GT(ReadPixel(320, 240).g, 190);

    // From the midpoint: background and particles beneath the fading flash.
    ASSERT_EQ(RunShowFrame(), 26516u);
    EXPECT_EQ(ParticleSceneView().xAngle, 2.0f);
    EXPECT_FLOAT_EQ(LogoBackgroundAlpha(), 0.1f);

    // The last frame of the logo scene: no flash; then the particle scene alone.
    RunUntil(29516);
    const std::vector<FeedbackPrimitive> last = CaptureFeedback([] { RunShowFrame(); });
    EXPECT_EQ(ShowTime(), 29516u);
    EXPECT_EQ(CurrentSceneIndex(), 2);
    int flash = 0, sprites = 0;
    for (const FeedbackPrimitive& p : last) {
        if (p.point) continue;
        if (std::fabs(p.vertices.front().a - 0.3f) < 1e-4f) ++flash;
        if (p.vertices.front().a == 0.5f) ++sprites;
    }
    EXPECT_EQ(flash, 0);
    EXPECT_GT(sprites, 250);
    RunShowFrame();
    EXPECT_EQ(CurrentSceneIndex(), 2);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, stackDepth);
}

struct Event {
    uint32_t at;
    std::string what;
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) { *os << e.at << " " << e.what; }

// Once round the ring in show time takes long: a slow test.
using ShowTimelineSlowTest = ShowTimelineTest;

TEST_F(ShowTimelineSlowTest, ShowRunsRoundTheShapeRingBackToTheCloud) {
    DrawEightPixelFrames();  // state only
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    const GLint stackDepth = depth;
    std::vector<Event> events;
    int page = CreditsPageIndex(), scene = CurrentSceneIndex(), ring = ParticleSceneView().ringIndex, held = 0;
    int reachedCloud = 0;
    while (reachedCloud == 0) {
        const uint32_t at = RunShowFrame();
        ASSERT_LT(at, 200000u);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        ASSERT_EQ(depth, stackDepth) << at;
        if (CreditsPageIndex() != page) {
            page = CreditsPageIndex();
            events.push_back({at, "page " + std::to_string(page)});
        }
        if (CurrentSceneIndex() != scene) {
            scene = CurrentSceneIndex();
            events.push_back({at, "scene " + std::to_string(scene)});
        }
        if (ParticleSceneView().ringIndex != ring) {
            ring = ParticleSceneView().ringIndex;
            events.push_back({at, "morph to " + std::to_string(ring)});
        }
        if (ParticleSceneView().finished != held) {
            held = ParticleSceneView().finished;
            if (held == 1) {
                events.push_back({at, "reached " + std::to_string(ring)});
                reachedCloud = scene == 2 && ring == 0;
            }
        }
    }
    // Each page's index moves on its flash's end frame; the next page shows from
    // the following frame. Morphs take 180 steps of 50 ms on this clock, then hold 10 s.
    const std::vector<Event> expected = {
        {4700, "page 1"},       {9400, "page 2"},       {14100, "page 3"},      {18800, "page 4"},
        {23500, "page 5"},      {23516, "scene 1"},     {29516, "scene 2"},     {35466, "reached 1"},
        {45466, "morph to 2"},  {54466, "reached 2"},   {64466, "morph to 3"},  {73466, "reached 3"},
        {83466, "morph to 4"},  {92466, "reached 4"},   {102466, "morph to 5"}, {111466, "reached 5"},
        {121466, "morph to 6"}, {130466, "reached 6"},  {140466, "morph to 0"}, {149466, "reached 0"},
    };
    EXPECT_EQ(events, expected);
}

}  // namespace
