// The live display presents a picture only when it differs from the one on
// screen: over the first 10 s of each scene, played on the manual clock at
// 60 fps in a 640x480 window, it presents no more pictures than a 60 fps
// capture has frames unlike the one before (counted from its PNGs), and after
// every pass the window shows exactly the capture's frame. Swaps are seen on
// their way to SDL (support/swap_watch.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/view.h"
#include "capture/capture_options.h"
#include "platform/platform.h"
#include "support/capture_files.h"
#include "support/gl_test_context.h"
#include "support/swap_watch.h"
#include "timeline/sequencer.h"
#include "timeline/show_driver.h"

namespace {

constexpr FrameRate kRate = {60, 1};
constexpr uint64_t kWindowFrames = 600;  // 10 s
constexpr int kCaptureSeconds = 41;      // the particles begin at 29.5 s

void IgnoreEvent(const PlatformEvent&) {}

uint32_t TimeOf(uint64_t frame) { return static_cast<uint32_t>(CaptureFrameTime(kRate, frame)); }

class PresentChangesSlowTest : public ::testing::Test {
protected:
    void TearDown() override {
        StopWatchingSwaps();
        EndShow();
        CloseDisplay();
        EnsureGlContext();
    }
};

TEST_F(PresentChangesSlowTest, OnlyChangedPicturesArePresentedAndEachIsTheCapturesFrame) {
    TempDir dir;
    const std::string frames = dir.path + "/frames";
    const ProgramRun run =
        RunIntro({"--capture", frames, "--fps", "60", "--seconds", std::to_string(kCaptureSeconds)});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;

    ChooseDisplayOptions({WindowKind::kWindowed, Scaling::kSharp, 640, 480, 0, 0});
    ASSERT_EQ(OpenDisplay(IgnoreEvent, "Quenmar#1 intro presents", 640, 480, 16, 0), 0) << SDL_GetError();
    SetupView(640, 480);
    ASSERT_EQ(StartShowAt(0), 0);
    WatchSwaps(640, 480);

    // Each scene's window begins on the first frame it runs in.
    const uint64_t lastFrame = static_cast<uint64_t>(kCaptureSeconds - 1) * 60;
    int scene = -1;
    uint64_t windowEnd[kSceneCount] = {};
    uint64_t presents[kSceneCount] = {};
    uint64_t distinct[kSceneCount] = {};
    PngImage previous, png;
    for (uint64_t k = 0; k < lastFrame; ++k) {
        const int before = CurrentSceneIndex();
        if (before != scene && before < kSceneCount) {
            scene = before;
            windowEnd[scene] = k + kWindowFrames;
        }
        bool inWindow = false;
        for (int s = 0; s < kSceneCount; ++s) inWindow = inWindow || (windowEnd[s] > k && k + kWindowFrames >= windowEnd[s]);
        if (!inWindow) {
            ReplayShowFrameAt(TimeOf(k));
            continue;
        }
        const uint64_t swapsBefore = SwapsWatched();
        DrawShowFrameAt(TimeOf(k));
        PresentDisplay();
        ASSERT_TRUE(ReadPng(FramePathIn(frames, static_cast<int>(k)), &png)) << k;
        const bool changed = previous.rgb != png.rgb;
        for (int s = 0; s < kSceneCount; ++s) {
            if (windowEnd[s] > k && k + kWindowFrames >= windowEnd[s]) {
                presents[s] += SwapsWatched() - swapsBefore;
                distinct[s] += changed ? 1 : 0;
            }
        }
        ASSERT_EQ(LastSwappedPicture(), png.rgb) << "the window shows the capture's frame " << k;
        previous = png;
    }
    for (int s = 0; s < kSceneCount; ++s) {
        SCOPED_TRACE(s);
        EXPECT_GT(windowEnd[s], kWindowFrames - 1) << "the scene was reached";
        EXPECT_GT(presents[s], 0u);
        EXPECT_LE(presents[s], distinct[s]);
        std::printf("scene %d: %llu presents, %llu frames unlike the one before, of %llu\n", s,
                    static_cast<unsigned long long>(presents[s]), static_cast<unsigned long long>(distinct[s]),
                    static_cast<unsigned long long>(kWindowFrames));
    }
}

}  // namespace
