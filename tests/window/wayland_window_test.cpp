// The real program on SDL's wayland driver, under weston nested in Xvfb:
// scaled fullscreen, pacing, keys, as on X11.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "window/support/intro_window.h"
#include "window/support/weston_session.h"

namespace {

uint64_t SwapsSoFar(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    uint64_t swaps = 0;
    if (bytes.size() >= sizeof swaps) std::memcpy(&swaps, bytes.data(), sizeof swaps);
    return swaps;
}

// As StartIntro, but as a client of `weston`, on SDL's wayland driver.
ChildProcess StartIntro(const WestonSession& weston, std::vector<std::string> arguments,
                        std::vector<std::string> environment) {
    arguments.insert(arguments.begin(), QUENMAR_BINARY);
    const std::vector<std::string> client = weston.clientEnvironment();
    environment.insert(environment.end(), client.begin(), client.end());
    environment.insert(environment.end(), {"SDL_AUDIODRIVER=dummy", kChildSanitizerOptions});
    return StartChild(arguments, environment);
}

TEST(WaylandWindowSlowTest, FullscreenScalesToFitIsPacedAndEndsOnEscape) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    WestonSession weston(x, 1600, 900);
    ASSERT_TRUE(weston.ok()) << weston.log();
    TempDir dir;
    const std::string count = dir.path + "/swaps";
    ChildProcess intro =
        StartIntro(weston, {}, {"LD_PRELOAD=" QUENMAR_SWAP_COUNTER, "QUENMAR_SWAP_COUNT_FILE=" + count});

    // 1600x900: the picture is 1200x900 at x 200 (scale 1.875); the credits
    // logo at picture (110, 106) 450x150.
    // weston's own background is lit: black beside the picture means the
    // intro covers the output.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return CountLit(x.Grab(200 + 206, 199, 843, 281)) > 7000 && CountLit(x.Grab(0, 0, 200, 900)) == 0 &&
                   CountLit(x.Grab(1400, 0, 200, 900)) == 0;
        },
        30))
        << ReadFileBytes(intro.stderrPath) << weston.log();

    // weston's frame callbacks pace the swaps to its 60 Hz output: never above it.
    const uint64_t before = SwapsSoFar(count);
    const auto start = std::chrono::steady_clock::now();
    Pause(3.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = static_cast<double>(SwapsSoFar(count) - before) / seconds;
    EXPECT_GT(rate, 1.0) << "drawing";
    EXPECT_LE(rate, 66.0) << "not spinning";

    ASSERT_TRUE(x.SendKey(weston.output(), "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
}

TEST(WaylandWindowSlowTest, WindowedAltEnterAndCloseOnF12) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    WestonSession weston(x, 1280, 960);
    ASSERT_TRUE(weston.ok()) << weston.log();
    ChildProcess intro = StartIntro(weston, {"-w"}, {});
    // A 640x480 window somewhere on the output: part of the logo is lit, and
    // most of the output stays weston's own background.
    ASSERT_TRUE(WaitUntil([&] { return CountLit(x.Grab(0, 0, 1280, 960)) > 20000; }, 30))
        << ReadFileBytes(intro.stderrPath);
    Pause(0.5);
    ASSERT_TRUE(x.SendAltKey(weston.output(), "Return"));
    // Fullscreen: 2x, the credits logo at (220, 212).
    EXPECT_TRUE(WaitUntil([&] { return CountLit(x.Grab(220, 212, 900, 300)) > 8000 &&
                                       CountLit(x.Grab(0, 0, 1280, 200)) == 0; }, 20))
        << "Alt+Enter made it fullscreen";
    ASSERT_TRUE(x.SendKey(weston.output(), "F12"));
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
}

}  // namespace
