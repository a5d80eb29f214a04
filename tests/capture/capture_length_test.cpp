// The default capture length holds the credits, the transition and one full
// trip around the shape ring, at the rate the capture runs at: the show is
// replayed on the manual clock at the capture's frame times.
#include <gtest/gtest.h>

#include <string>

#include "timeline/show_driver.h"
#include "capture/capture_options.h"
#include "support/cheap_frames.h"
#include "support/gl_test_context.h"
#include "timeline/particle_scene.h"

// FrameRate is the capture's own record; its printer is found beside it.
// Also the case's name.
static void PrintTo(const FrameRate& rate, std::ostream* out) {
    *out << rate.numerator << "_" << rate.denominator << "fps";
}

namespace {

class CaptureLengthTest : public GlTest, public ::testing::WithParamInterface<FrameRate> {
protected:
    void TearDown() override {
        DrawWholeFrames();
        EndShow();
    }
};

TEST_P(CaptureLengthTest, DefaultLengthEndsJustAfterOneTripAroundTheRing) {
    const FrameRate rate = GetParam();
    const uint64_t frames = CaptureFrameCount(rate, DefaultCaptureLength(rate));
    StartShowAt(0);
    DrawEightPixelFrames();  // only the ring index is read
    // The trip is over when the swarm has come back to shape 0, held it, and
    // set off for shape 1 again.
    int lastIndex = -1;
    int visitedZero = 0;
    uint64_t tripOver = 0;
    for (uint64_t k = 0; k < frames && tripOver == 0; ++k) {
        DrawShowFrameAt(static_cast<uint32_t>(CaptureFrameTime(rate, k)));
        const int index = ParticleSceneView().ringIndex;
        if (index == 0) visitedZero = 1;
        if (visitedZero && lastIndex == 0 && index == 1) tripOver = k;
        lastIndex = index;
    }
    ASSERT_NE(tripOver, 0u) << "the trip is not over after " << frames << " frames";
    // ... and not long before the end: whole seconds and a few frames of slack
    // leave less than two seconds to spare.
    EXPECT_GT(CaptureFrameTime(rate, tripOver) + 2000, CaptureFrameTime(rate, frames - 1));
}

INSTANTIATE_TEST_SUITE_P(SlowRates, CaptureLengthTest,
                         ::testing::Values(FrameRate{60, 1}, FrameRate{30000, 1001}, FrameRate{25, 1}),
                         ::testing::PrintToStringParamName());

}  // namespace
