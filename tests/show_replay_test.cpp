// A capture worker reaches its first frame by replaying the show from its
// start with nothing drawn: the frames it then draws must be the very pictures
// a show drawn frame by frame has there, in every scene, also when it replays
// again between two ranges of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/view.h"
#include "capture/capture_options.h"
#include "platform/platform.h"
#include "support/gl_test_context.h"
#include "timeline/show_driver.h"

namespace {

constexpr FrameRate kRate = {20, 1};
// Credits, the logo and the first flash, the swarm's first morphs and a later
// shape; 31 s reach the particle scene.
constexpr uint64_t kWanted[] = {1, 150, 400, 640, 700, 1101};
constexpr size_t kFrameBytes = 640 * 480 * 4;

uint32_t TimeOf(uint64_t frame) { return static_cast<uint32_t>(CaptureFrameTime(kRate, frame)); }

TEST(ShowReplay, FramesDrawnAfterAReplayEqualTheStraightShow) {
    ASSERT_TRUE(EnsureGlContext());
    std::vector<std::vector<uint8_t>> straight;
    SetupView(640, 480);
    StartShowAt(0);
    for (uint64_t k = 0, next = 0; next < std::size(kWanted); ++k) {
        DrawShowFrameAt(TimeOf(k));
        if (k != kWanted[next]) continue;
        straight.emplace_back(kFrameBytes);
        ReadOffscreenFrame(straight.back().data());
        ++next;
    }
    EndShow();

    // The replayed show starts on a picture left by the straight one: the
    // replay must neither need nor keep what the target holds.
    SetupView(640, 480);
    StartShowAt(0);
    std::vector<uint8_t> frame(kFrameBytes);
    uint64_t k = 0;
    for (size_t i = 0; i < std::size(kWanted); ++i) {
        for (; k < kWanted[i]; ++k) ReplayShowFrameAt(TimeOf(k));
        DrawShowFrameAt(TimeOf(k++));
        ReadOffscreenFrame(frame.data());
        EXPECT_TRUE(frame == straight[i]) << "frame " << kWanted[i];
        // A replayed frame leaves the drawn picture as it was.
        ReplayShowFrameAt(TimeOf(k++));
        std::vector<uint8_t> after(kFrameBytes);
        ReadOffscreenFrame(after.data());
        EXPECT_TRUE(after == frame) << "after frame " << kWanted[i];
    }
    EndShow();
}

}  // namespace
