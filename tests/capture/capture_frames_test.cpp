// A captured frame is exactly what the show draws at that frame's tick: the
// program captures, and this process replays the show on the manual clock at
// the same ticks and compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "timeline/show_driver.h"
#include "app/view.h"
#include "capture/capture_options.h"
#include "platform/platform.h"
#include "support/capture_files.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

constexpr uint32_t kStart = 123456;
constexpr FrameRate kRate = {8, 1};

// Frames at chosen show times (8 fps: frame k at k x 125 ms): the first, a credits flash at its height,
// between two pages, the logo flash before and after its midpoint, the swarm
// on its first morph and in its first hold.
const std::set<uint64_t> kChosen = {0, 19, 38, 75, 195, 225, 240, 300, 335};

class CaptureFramesSlowTest : public GlTest {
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
    void TearDown() override { EndShow(); }

    static PngImage CapturedFrame(uint64_t k) {
        PngImage png;
        EXPECT_TRUE(ReadPng(FramePathIn(captureDir->path + "/frames", static_cast<int>(k)), &png)) << k;
        return png;
    }

    static TempDir* captureDir;
    static ProgramRun* run;
};

TempDir* CaptureFramesSlowTest::captureDir = nullptr;
ProgramRun* CaptureFramesSlowTest::run = nullptr;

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
    SetupView(640, 480);
    StartShowAt(kStart);
    for (uint64_t k = 0; k <= *kChosen.rbegin(); ++k) {
        DrawShowFrameAt(static_cast<uint32_t>(CaptureFrameTime(kRate, k)));
        if (kChosen.count(k) != 0) check(k);
    }
}

TEST_F(CaptureFramesSlowTest, FramesAreExactlyWhatTheShowDrawsOnTheCapturesTarget) {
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

TEST_F(CaptureFramesSlowTest, FramesMatchTheShowInAWindowsFramebuffer) {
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

// Window pixel (x, y counted from the bottom, as GL counts) of a captured frame.
Rgb PngPixel(const PngImage& png, int x, int y) {
    const unsigned char* p = png.rgb.data() + (static_cast<size_t>(479 - y) * 640 + static_cast<size_t>(x)) * 3;
    return {p[0], p[1], p[2]};
}

// Sum of one channel over window pixels x0 <= x < x1, y0 <= y < y1.
long PngSum(const PngImage& png, int channel, int x0, int y0, int x1, int y1) {
    long sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = PngPixel(png, x, y);
            sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
        }
    }
    return sum;
}

int PngLit(const PngImage& png, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = PngPixel(png, x, y);
            if (p.r != 0 || p.g != 0 || p.b != 0) ++lit;
        }
    }
    return lit;
}

TEST_F(CaptureFramesSlowTest, FramesShowEachSceneAtItsTime) {
    ASSERT_EQ(run->exitCode, 0) << run->errorText;
    for (uint64_t k : kChosen) {
        const PngImage png = CapturedFrame(k);
        SCOPED_TRACE(k);
        // The letterbox bands stay black in every scene.
        EXPECT_EQ(PngLit(png, 0, 0, 640, 72), 0);
        EXPECT_EQ(PngLit(png, 0, 408, 640, 480), 0);
    }
    // 2375 ms, the first page at the height of its flash: the credits logo at
    // full strength and "Vorlask proudly presents" lit below it; black between.
    const PngImage page = CapturedFrame(19);
    EXPECT_GT(PngSum(page, 2, 110, 225, 560, 375), 1000000);
    EXPECT_GT(PngSum(page, 0, 180, 212, 472, 224), 20000);
    EXPECT_EQ(PngLit(page, 0, 72, 640, 200), 0);
    // 4750 ms, between the first two pages: the flash has sunk, the text is dark.
    EXPECT_LT(PngSum(CapturedFrame(38), 0, 180, 212, 472, 224), PngSum(page, 0, 180, 212, 472, 224) / 10);
    // 24375 ms, the logo flash rising alone: one flat pale green over the view.
    const PngImage flash = CapturedFrame(195);
    const Rgb centre = PngPixel(flash, 320, 240);
    EXPECT_GT(centre.g, 0);
    EXPECT_GE(centre.g, centre.r);
    EXPECT_EQ(PngPixel(flash, 0, 72).g, centre.g);
    EXPECT_EQ(PngPixel(flash, 639, 407).g, centre.g);
    // 37500 ms and 41875 ms, the particle scene: the background fills the view,
    // and the swarm and the scene logo light it up further.
    for (uint64_t k : {300u, 335u}) {
        const PngImage particles = CapturedFrame(k);
        EXPECT_GT(PngLit(particles, 0, 72, 640, 408), 640 * 336 * 9 / 10) << k;
        EXPECT_GT(PngSum(particles, 1, 0, 72, 640, 408), 640L * 336 * 40) << k;
    }
}

}  // namespace
