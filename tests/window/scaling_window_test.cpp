// The 640x480 picture on screens and in windows of other sizes: where it
// lands, how it is scaled (compared with the capture's frame scaled by
// ImageMagick), Alt+Enter, the window's identity and the frame pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "window/support/intro_window.h"

namespace {
// Picture rows 0 to 255 hold the bands and the credits logo, which stand
// still through the credits; the text flashes from row 257 down.
constexpr int kStillRows = 256;

// The credits logo, at picture (110, 106) 450x150, lit where the picture
// lands at (left, top) scaled by `scale`.
bool WaitForScaledLogo(XvfbSession& x, int left, int top, double scale, double seconds) {
    // The casts cut off fractions. At scale 2.25 and left 240 the area starts at x = 240 + 247 =
    // 487 and y = 238, and measures 1012x337.
    const int lx = left + static_cast<int>(110 * scale), ly = top + static_cast<int>(106 * scale);
    const int w = static_cast<int>(450 * scale), h = static_cast<int>(150 * scale);
    // The threshold is a pixel count, so it grows with the square of the scale: 2000 at 1.0, 500
    // at 0.5 and 10125 at 2.25.
    const int needed = static_cast<int>(2000 * scale * scale);
    return WaitUntil([&] { return CountLit(x.Grab(lx, ly, w, h)) > needed; }, seconds);
}

// The capture's first frame, scaled by ImageMagick with `scaling` (its own
// options), as RGB rows top first; empty when anything fails.
std::vector<unsigned char> ScaledCaptureFrame(const TempDir& dir, const std::vector<std::string>& scaling) {
    const std::string frames = dir.path + "/frames";
    if (RunCommand({QUENMAR_BINARY, "--capture", frames, "--fps", "1", "--seconds", "1"},
                   {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "DISPLAY="}, 60) != 0) {
        return {};
    }
    std::vector<std::string> convert = {"convert", frames + "/frame-000000.png"};
    convert.insert(convert.end(), scaling.begin(), scaling.end());
    convert.insert(convert.end(), {"-depth", "8", "rgb:" + dir.path + "/scaled.rgb"});
    if (RunCommand(convert) != 0) return {};
    const std::string bytes = ReadFileBytes(dir.path + "/scaled.rgb");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Both figures are per colour channel, not per pixel, and range from 0 to 255.
struct Difference {
    int largest = 0;
    double mean = 0;
};

// The first `rows` rows of two RGB blocks of the same width.
Difference Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width, int rows) {
    Difference d;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows) * 3;
    // A block that is too short, including the empty one from a failed capture, gets the largest
    // possible difference. The loop then never reads past its end, and a check for an upper limit
    // fails.
    if (a.size() < count || b.size() < count) return {255, 255};
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // The bytes are promoted to int before the subtraction, so 16 - 20 gives -4 and counts as
        // 4 instead of wrapping round.
        const int diff = std::abs(a[i] - b[i]);
        d.largest = std::max(d.largest, diff);
        sum += diff;
    }
    d.mean = sum / static_cast<double>(count);
    return d;
}

TEST(ScalingWindowSlowTest, DesktopFullscreenScalesTheFrameToFitAsAnIndependentScalerDoes) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    const WindowGeometry g = x.Geometry(window);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1080);
    ASSERT_TRUE(WaitForScaledLogo(x, 240, 0, 2.25, 20)) << ReadFileBytes(intro.stderrPath);

    EXPECT_EQ(CountLit(x.Grab(0, 0, 240, 1080)), 0) << "black on the left";
    EXPECT_EQ(CountLit(x.Grab(1680, 0, 240, 1080)), 0) << "black on the right";
    const std::vector<unsigned char> shown = x.Grab(240, 0, 1440, 1080);

    // Sharp: twice with nearest neighbour, then linearly to 1440x1080. The
    // rows next to the flashing text are left out (the filter reaches them).
    TempDir dir;
    const auto sharp = ScaledCaptureFrame(dir, {"-filter", "point", "-resize", "200%", "-filter", "triangle",
                                                "-resize", "1440x1080!"});
    ASSERT_EQ(sharp.size(), 1440u * 1080u * 3u);
    const int rows = kStillRows * 9 / 4 - 8;
    const Difference d = Compare(shown, sharp, 1440, rows);
    EXPECT_LE(d.largest, 4) << "every channel within 4 of ImageMagick's";
    EXPECT_LT(d.mean, 0.5);
    // The comparison sees the difference between the scalings.
    const auto smooth = ScaledCaptureFrame(dir, {"-filter", "triangle", "-resize", "1440x1080!"});
    EXPECT_GT(Compare(shown, smooth, 1440, rows).largest, 20) << "not the smooth scaling";

    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
}

TEST(ScalingWindowSlowTest, IntegerScalingMakesEachPicturePixelAnExactBlock) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--scaling", "integer"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    ASSERT_TRUE(WaitForScaledLogo(x, 320, 60, 2, 20)) << ReadFileBytes(intro.stderrPath);
    // 2x: 1280x960 at (320, 60), black around.
    EXPECT_EQ(CountLit(x.Grab(0, 0, 320, 1080)), 0);
    EXPECT_EQ(CountLit(x.Grab(1600, 0, 320, 1080)), 0);
    EXPECT_EQ(CountLit(x.Grab(320, 0, 1280, 60)), 0);
    EXPECT_EQ(CountLit(x.Grab(320, 1020, 1280, 60)), 0);
    const std::vector<unsigned char> shown = x.Grab(320, 60, 1280, 960);
    TempDir dir;
    const auto blocks = ScaledCaptureFrame(dir, {"-filter", "point", "-resize", "200%"});
    ASSERT_EQ(blocks.size(), 1280u * 960u * 3u);
    EXPECT_EQ(Compare(shown, blocks, 1280, kStillRows * 2).largest, 0) << "exact";
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0);
}

TEST(ScalingWindowSlowTest, ModeSwitchStillFailsWhereThereIsNo640x480Mode) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--mode-switch"});
    const Window box = x.WaitForWindow("Error", 20);
    ASSERT_NE(box, 0u) << ReadFileBytes(intro.stderrPath);
    EXPECT_EQ(x.WaitForWindow(kIntroTitle, 0), 0u);
    EXPECT_NE(ReadFileBytes(intro.stderrPath)
                  .find("quenmar-intro: Couldn't set unsupported mode: display 0 has no 640x480 mode of 16 bits or "
                        "more; start without --mode-switch to scale the show to the desktop\n"),
              std::string::npos)
        << ReadFileBytes(intro.stderrPath);
    ASSERT_TRUE(x.SendKey(box, "Return"));
    EXPECT_EQ(WaitForChild(intro, 20), 1);
}

// Where the picture lands in a window: its left, top and scale.
struct Landing {
    // Counted from the window's own corner, not the screen's; the test adds the window's position
    // before it grabs.
    int left, top;
    double scale;
};

struct WindowedCase {
    const char* name;
    std::vector<std::string> arguments;
    int resizeWidth, resizeHeight;  // 0: left at its first size
    // The size expected in the end, after the resize if there is one.
    int width, height;
    Landing picture;
};

// Also the case's name.
void PrintTo(const WindowedCase& c, std::ostream* out) { *out << c.name; }

class WindowedSizeTest : public ::testing::TestWithParam<WindowedCase> {};

TEST_P(WindowedSizeTest, ThePictureFollowsTheWindowsSize) {
    const WindowedCase& c = GetParam();
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, c.arguments);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    EXPECT_FALSE(x.DecorationsOff(window)) << "captioned";
    if (c.resizeWidth != 0) {
        Pause(0.5);
        x.ResizeWindow(window, c.resizeWidth, c.resizeHeight);
    }
    EXPECT_TRUE(WaitUntil([&] { return x.Geometry(window).width == c.width; }, 5));
    const WindowGeometry g = x.Geometry(window);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_TRUE(WaitForScaledLogo(x, g.x + c.picture.left, g.y + c.picture.top, c.picture.scale, 20))
        << ReadFileBytes(intro.stderrPath);
    // The frame drawn before the resize may still show for a moment.
    if (c.picture.left > 0) {
        EXPECT_TRUE(WaitUntil([&] { return CountLit(x.Grab(g.x, g.y, c.picture.left, g.height)) == 0; }, 5))
            << "black beside the picture";
    }
    if (c.picture.top > 0) {
        EXPECT_TRUE(WaitUntil([&] { return CountLit(x.Grab(g.x, g.y, g.width, c.picture.top)) == 0; }, 5))
            << "black above the picture";
    }
    x.SendDeleteWindow(window);
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowedSizeTest,
    ::testing::Values(WindowedCase{"default", {"--windowed"}, 0, 0, 640, 480, {0, 0, 1.0}},
                      WindowedCase{"twice", {"-w", "--window-size", "1280x960"}, 0, 0, 1280, 960, {0, 0, 2.0}},
                      WindowedCase{"resized", {"-w"}, 1000, 480, 1000, 480, {180, 0, 1.0}},
                      WindowedCase{"resized_tall", {"-w", "--window-size", "1280x960"}, 640, 960, 640, 960,
                                   {0, 240, 1.0}},
                      WindowedCase{"small", {"-w", "--window-size", "320x240"}, 0, 0, 320, 240, {0, 0, 0.5}},
                      WindowedCase{"integer", {"-w", "--window-size", "1000x700", "--scaling", "integer"}, 0, 0,
                                   1000, 700, {180, 110, 1.0}}),
    ::testing::PrintToStringParamName());

TEST(ScalingWindowSlowTest, AltEnterSwitchesBetweenFullscreenAndAWindowWhileTheShowRuns) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--window-size", "800x600"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    ASSERT_TRUE(WaitForScaledLogo(x, 240, 0, 2.25, 20));

    ASSERT_TRUE(x.SendAltKey(window, "Return"));
    ASSERT_TRUE(WaitUntil([&] { return x.Geometry(window).width == 800; }, 5)) << "a window";
    WindowGeometry g = x.Geometry(window);
    EXPECT_EQ(g.height, 600);
    EXPECT_TRUE(WaitForScaledLogo(x, g.x, g.y, 1.25, 10)) << "the show goes on in the window";
    EXPECT_EQ(CountLit(x.Grab(0, 0, 1920, g.y)), 0) << "nothing drawn outside the window";

    ASSERT_TRUE(x.SendAltKey(window, "Return"));
    ASSERT_TRUE(WaitUntil([&] { return x.Geometry(window).width == 1920; }, 5)) << "fullscreen again";
    g = x.Geometry(window);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.height, 1080);
    EXPECT_TRUE(WaitForScaledLogo(x, 240, 0, 2.25, 10));
    EXPECT_TRUE(ChildRunning(intro)) << "not restarted";
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0);
}

TEST(ScalingWindowSlowTest, WindowIsKnownByTheDesktopEntryAndCarriesTheIcon) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"-w"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    EXPECT_EQ(x.WindowClass(window), "io.github.vorlask.QuenmarIntro/io.github.vorlask.QuenmarIntro");
    EXPECT_TRUE(x.HasIcon(window));
    x.SendDeleteWindow(window);
    EXPECT_EQ(WaitForChild(intro, 20), 0);
}

TEST(ScalingWindowSlowTest, AMonitorThatIsNotThereIsNamedInTheError) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--display", "1"});
    const Window box = x.WaitForWindow("Error", 20);
    ASSERT_NE(box, 0u) << ReadFileBytes(intro.stderrPath);
    EXPECT_NE(ReadFileBytes(intro.stderrPath)
                  .find("quenmar-intro: Couldn't create window: there is no display 1 (this desktop has 1, counted "
                        "from 0); try --windowed, or another --display\n"),
              std::string::npos)
        << ReadFileBytes(intro.stderrPath);
    ASSERT_TRUE(x.SendKey(box, "Return"));
    EXPECT_EQ(WaitForChild(intro, 20), 1);
}

// Buffer swaps and loop passes counted by a library preloaded into the program.
struct Counts {
    uint64_t swaps = 0;
    uint64_t passes = 0;
};

Counts CountsSoFar(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    Counts counts;
    if (bytes.size() >= 2 * sizeof(uint64_t)) {
        std::memcpy(&counts.swaps, bytes.data(), sizeof counts.swaps);
        std::memcpy(&counts.passes, bytes.data() + sizeof counts.swaps, sizeof counts.passes);
    }
    return counts;
}

struct Rates {
    double swaps, passes;  // a second
};

// Counted against the wall clock over `seconds`; only a span of a few
// seconds makes the rate a fair count.
Rates RatesOver(const ChildProcess& intro, const std::string& path, double seconds) {
    const Counts before = CountsSoFar(path);
    const auto start = std::chrono::steady_clock::now();
    Pause(seconds);
    const Counts after = CountsSoFar(path);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(ChildRunning(intro));
    return {static_cast<double>(after.swaps - before.swaps) / elapsed,
            static_cast<double>(after.passes - before.passes) / elapsed};
}

struct PacingCase {
    const char* name;
    std::vector<std::string> arguments;
    bool ignoredInterval;  // under a driver that takes the swap interval and honours none
    double fewest, most;   // loop passes a second
};

// Also the case's name.
void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

class PacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PacingTest, PassesFollowTheRefreshUnlessVsyncIsOff) {
    const PacingCase& c = GetParam();
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    TempDir dir;
    const std::string count = dir.path + "/counts";
    std::string preload = QUENMAR_SWAP_COUNTER;
    if (c.ignoredInterval) preload += ":" QUENMAR_IGNORED_SWAP_INTERVAL;
    ChildProcess intro = StartIntro(x, c.arguments, {"LD_PRELOAD=" + preload, "QUENMAR_SWAP_COUNT_FILE=" + count});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    ASSERT_TRUE(WaitUntil([&] { return CountsSoFar(count).swaps > 10; }, 20)) << ReadFileBytes(intro.stderrPath);
    const Rates rate = RatesOver(intro, count, 4.0);
    EXPECT_GE(rate.passes, c.fewest);
    EXPECT_LE(rate.passes, c.most);
    // A picture the same as the last one is not presented again.
    EXPECT_LE(rate.swaps, rate.passes);
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0);
}

// Xvfb's refresh reads 0 and its GL refuses the swap interval: the loop paces
// itself to 60 Hz, neither spinning nor stalling; under a driver that takes the
// interval and ignores it, the measured passes show it and the loop paces
// itself the same. Fullscreen at 1920x1080 is never faster than that; how near
// it comes is the machine's speed, a benchmark figure (scripts/bench.sh).
INSTANTIATE_TEST_SUITE_P(
    SlowModes, PacingTest,
    ::testing::Values(PacingCase{"windowed", {"-w"}, false, 55.0, 65.0},
                      PacingCase{"windowed_ignored_interval", {"-w"}, true, 55.0, 65.0},
                      PacingCase{"fullscreen", {}, false, 1.0, 65.0},
                      PacingCase{"fullscreen_ignored_interval", {}, true, 1.0, 65.0},
                      PacingCase{"windowed_no_vsync", {"-w", "--no-vsync"}, false, 90.0, 1e9},
                      PacingCase{"windowed_no_vsync_ignored_interval", {"-w", "--no-vsync"}, true, 90.0, 1e9}),
    ::testing::PrintToStringParamName());

}  // namespace
