// A captured frame is exactly what the show draws at that frame's tick: the
// program captures, and this process replays the show on the manual clock at
// the same ticks and compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "app/view.h"
#include "capture/capture_options.h"
#include "capture/offscreen_target.h"
#include "capture/show_reset.h"
#include "support/capture_files.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "timeline/tick_source.h"

namespace {

constexpr uint32_t kStart = 123456;
constexpr FrameRate kRate = {8, 1};

// Frames at chosen show times: the first, a credits flash at its height,
// between two pages, the logo flash before and after its midpoint, the swarm
// on its first morph and in its first hold.
const std::set<uint64_t> kChosen = {0, 19, 38, 75, 195, 225, 240, 300, 335};

class CaptureFramesTest : public GlTest {
protected:
    static void SetUpTestSuite() {
        captureDir = new TempDir();
        // 8 fps over 42 s reaches every scene: credits (to 23.5 s), the logo
        // flash (to 29.5 s), the first morph and hold.
        run = new ProgramRun(RunIntro({"--capture", captureDir->path + "/frames", "--fps", "8", "--seconds", "42",
                                       "--start-tick", std::to_string(kStart)}));
    }
    static void TearDownTestSuite() {
        delete run;
        delete captureDir;
    }
    void TearDown() override {
        UseSystemTickSource();
        ResetShowState();
    }

    static PngImage CapturedFrame(uint64_t k) {
        PngImage png;
        EXPECT_TRUE(ReadPng(FramePathIn(captureDir->path + "/frames", static_cast<int>(k)), &png)) << k;
        return png;
    }

    static TempDir* captureDir;
    static ProgramRun* run;
};

TempDir* CaptureFramesTest::captureDir = nullptr;
ProgramRun* CaptureFramesTest::run = nullptr;

struct Difference {
    int pixels;   // pixels that differ at all
    int largest;  // largest difference of one channel
};

// A PNG (top row first, RGB) against a frame read back from GL: RGB or RGBA
// bytes, bottom row first.
Difference Compare(const PngImage& png, const unsigned char* frame, int bytesPerPixel) {
    Difference d = {0, 0};
    if (png.rgb.size() != 640u * 480 * 3) return {640 * 480, 255};
    for (int y = 0; y < 480; ++y) {
        const unsigned char* a = png.rgb.data() + static_cast<size_t>(y) * 640 * 3;
        const unsigned char* b = frame + static_cast<size_t>(479 - y) * 640 * static_cast<size_t>(bytesPerPixel);
        for (int x = 0; x < 640; ++x, a += 3, b += bytesPerPixel) {
            const int worst = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
            if (worst > 0) ++d.pixels;
            d.largest = std::max(d.largest, worst);
        }
    }
    return d;
}

// Runs the show from its start at the capture's ticks, calling `check` on the
// chosen frames.
template <typename Check>
void ReplayShow(Check check) {
    ResetShowState();
    UseManualTickSource(kStart);
    SetupView(640, 480);
    InitGraphics();
    for (uint64_t k = 0; k <= *kChosen.rbegin(); ++k) {
        SetManualTicks(kStart + static_cast<uint32_t>(CaptureFrameTime(kRate, k)));
        RenderFrame();
        if (kChosen.count(k) != 0) check(k);
    }
}

TEST_F(CaptureFramesTest, FramesAreExactlyWhatTheShowDrawsOnTheCapturesTarget) {
    ASSERT_EQ(run->exitCode, 0) << run->errorText;
    ASSERT_EQ(OpenOffscreenTarget(640, 480), 0);
    std::vector<unsigned char> frame(640 * 480 * 4);
    ReplayShow([&](uint64_t k) {
        ReadOffscreenFrame(frame.data());
        const Difference d = Compare(CapturedFrame(k), frame.data(), 4);
        EXPECT_EQ(d.pixels, 0) << "frame " << k << " at " << CaptureFrameTime(kRate, k) << " ms";
    });
    CloseOffscreenTarget();
}

TEST_F(CaptureFramesTest, FramesMatchTheShowInAWindowsFramebuffer) {
    // The window's framebuffer has another pixel layout, for which the software
    // rasteriser rounds some blended sums the other way: at most one step apart.
    ASSERT_EQ(run->exitCode, 0) << run->errorText;
    ReplayShow([&](uint64_t k) {
        const std::vector<unsigned char> frame = ReadFrame();
        const Difference d = Compare(CapturedFrame(k), frame.data(), 3);
        EXPECT_LE(d.largest, 1) << "frame " << k;
        EXPECT_LT(d.pixels, 640 * 480 / 100) << "frame " << k;
    });
}

}  // namespace
