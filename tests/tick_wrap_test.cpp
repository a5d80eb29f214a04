// The tick counter wraps to 0 after 2^32 ms (49.7 days of uptime). Started just
// before the wrap, so that it falls inside the credits, the logo flash, a morph
// or a hold, the show must do frame for frame what it does from tick 0: the
// same flashes, morph steps, pulse and holds, and the same pictures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "timeline/show_driver.h"
#include "support/cheap_frames.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "support/sixty_fps.h"
#include "support/show_observer.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

namespace {

// Long enough for the credits (about 23.5 s), the transition, the first morph,
// its hold and the start of the second morph, at 60 frames a second.
constexpr uint32_t kRunMs = 52000;
constexpr int kPictureEvery = 40;  // frames between compared pictures

struct ShowRun {
    std::vector<ShowState> states;
    std::vector<uint64_t> pictures;  // hashes of every kPictureEvery-th frame
};

uint64_t HashFrame() {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : ReadFrame()) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

ShowRun RunShowFrom(uint32_t startTick) {
    ShowRun run;
    if (StartShowAt(startTick) != 0) return run;
    DrawEightPixelFrames();
    int frame = 0;
    while (NextFrameTime() < kRunMs) {
        // Only the compared pictures are drawn whole.
        const bool pictured = ++frame % kPictureEvery == 0;
        if (pictured) DrawWholeFrames();
        const uint32_t at = RunShowFrame();
        run.states.push_back(ObserveShow(startTick, at));
        if (pictured) {
            run.pictures.push_back(HashFrame());
            DrawEightPixelFrames();
        }
    }
    DrawWholeFrames();
    EndShow();
    return run;
}

const ShowRun& RunFromZero() {
    static const ShowRun run = RunShowFrom(0);
    return run;
}

struct WrapCase {
    const char* name;
    uint32_t wrapAt;  // show time at which the tick counter wraps
    int scene;        // the scene running then
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class TickWrapTest : public GlTest, public ::testing::WithParamInterface<WrapCase> {
protected:
    void TearDown() override {
        glDisable(GL_BLEND);
        glShadeModel(GL_FLAT);
    }
};

TEST_P(TickWrapTest, ShowIsFrameForFrameTheRunFromTickZero) {
    const WrapCase& c = GetParam();
    const ShowRun& reference = RunFromZero();
    ASSERT_FALSE(reference.states.empty()) << "the assets did not load";
    const ShowRun wrapped = RunShowFrom(0u - c.wrapAt);
    ASSERT_EQ(wrapped.states.size(), reference.states.size());

    bool sawWrapScene = false;
    for (size_t i = 0; i < reference.states.size(); ++i) {
        const ShowState& a = reference.states[i];
        const ShowState& b = wrapped.states[i];
        ASSERT_EQ(FirstDifference(a, b), "") << "frame " << i << " at " << a.showTime << " ms";
        if (a.showTime >= c.wrapAt && i > 0 && reference.states[i - 1].showTime < c.wrapAt) {
            EXPECT_EQ(a.scene, c.scene) << "the wrap falls into another scene than meant";
            if (c.scene == 2) {
                // Inside a morph or inside a hold, as the case says.
                EXPECT_EQ(a.morphFinished, c.name[0] == 'h' ? 1 : 0) << c.name;
            }
            sawWrapScene = true;
        }
    }
    EXPECT_TRUE(sawWrapScene);
    EXPECT_EQ(wrapped.pictures, reference.pictures) << "the pictures differ";
    // The run reached the second morph of the ring: a hold ended after the wrap.
    EXPECT_EQ(reference.states.back().ringIndex, 2);
}

INSTANTIATE_TEST_SUITE_P(WrapInEachScene, TickWrapTest,
                         ::testing::Values(WrapCase{"credits", 1000, 0},
                                           WrapCase{"credits_page_change", 4710, 0},
                                           WrapCase{"logo_flash_rising", 25000, 1},
                                           WrapCase{"logo_flash_falling", 27500, 1},
                                           WrapCase{"morph", 31000, 2},
                                           WrapCase{"hold", 38000, 2}),
                         ::testing::PrintToStringParamName());

}  // namespace
