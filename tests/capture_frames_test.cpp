// A captured frame is exactly what the show draws at that frame's tick: the
// program captures, and this process replays the show on the manual clock at
// the same ticks and compares pixel for pixel.
#include <gtest/gtest.h>

#include <set>

#include "app/view.h"
#include "capture/capture_options.h"
#include "capture/show_reset.h"
#include "support/capture_files.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "timeline/tick_source.h"

namespace {

class CaptureFramesTest : public GlTest {
protected:
    void TearDown() override {
        UseSystemTickSource();
        ResetShowState();
    }
};

// Differing pixels between a PNG (top row first) and a GL frame (bottom row first).
int CountDifferences(const PngImage& png, const std::vector<unsigned char>& frame) {
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        const unsigned char* a = png.rgb.data() + static_cast<size_t>(y) * 640 * 3;
        const unsigned char* b = frame.data() + static_cast<size_t>(479 - y) * 640 * 3;
        for (int x = 0; x < 640 * 3; x += 3) {
            if (a[x] != b[x] || a[x + 1] != b[x + 1] || a[x + 2] != b[x + 2]) ++differing;
        }
    }
    return differing;
}

TEST_F(CaptureFramesTest, CapturedFramesAreWhatTheShowDrawsAtTheirTicks) {
    // 8 fps over 42 s reaches every scene: credits pages, the logo flash
    // (23.5 s to 29.5 s) and the swarm's first morph and hold.
    constexpr uint32_t kStart = 123456;
    const FrameRate rate = {8, 1};
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    const ProgramRun run =
        RunIntro({"--capture", dir, "--fps", "8", "--seconds", "42", "--start-tick", std::to_string(kStart)});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;

    // Frames at chosen show times: the first, a credits flash at its height,
    // between two pages, the logo flash before and after its midpoint, the swarm.
    const std::set<uint64_t> chosen = {0, 19, 38, 75, 195, 225, 240, 300, 335};
    ResetShowState();
    UseManualTickSource(kStart);
    InitGraphics();
    for (uint64_t k = 0; k <= *chosen.rbegin(); ++k) {
        SetManualTicks(kStart + static_cast<uint32_t>(CaptureFrameTime(rate, k)));
        RenderFrame();
        if (chosen.count(k) == 0) continue;
        PngImage png;
        ASSERT_TRUE(ReadPng(FramePathIn(dir, static_cast<int>(k)), &png)) << k;
        EXPECT_EQ(CountDifferences(png, ReadFrame()), 0) << "frame " << k << " at "
                                                         << CaptureFrameTime(rate, k) << " ms";
    }
}

}  // namespace
