// The live show's options: what each argument list asks of the display, and
// the bad values that stop the program with one line and exit 64.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// The program name goes in front because the parser takes an argc and argv pair, where entry 0 is
// not an option. The vector is taken by value, so the insertion leaves the caller's list alone and
// Joined can still print it without the name.
CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quenmar-intro");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// Puts a space after each argument, so {"-w", "--mute"} becomes "-w --mute ". An empty argument
// shows up as one more space.
std::string Joined(const std::vector<const char*>& args) {
    std::string joined;
    for (const char* a : args) joined += std::string(a) + " ";
    return joined;
}

// The rows are filled by position, so a field added or moved here shifts the meaning of the values
// after it. The row with no arguments fixes the defaults: 640 by 480, display 0, vsync on, not
// muted.
struct GoodCase {
    std::vector<const char*> args;
    WindowKind kind;
    int windowed;
    Scaling scaling;
    int32_t windowWidth, windowHeight, displayIndex;
    int vsync, mute;
};

// A "-f" after "--mode-switch" does not turn it back into desktop fullscreen. A window size is
// also accepted without "-w", and 1x16384 tries both ends of the range.
TEST(DisplayCommandLine, ReadsEachOption) {
    const std::vector<GoodCase> cases = {
        {{}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"--fullscreen"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"-f"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"--windowed"}, WindowKind::kWindowed, 1, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"-w"}, WindowKind::kWindowed, 1, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"--mode-switch"}, WindowKind::kModeSwitch, 0, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"--mode-switch", "-f"}, WindowKind::kModeSwitch, 0, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"-w", "--window-size", "1280x960"}, WindowKind::kWindowed, 1, Scaling::kSharp, 1280, 960, 0, 1, 0},
        {{"--window-size=320x200"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 320, 200, 0, 1, 0},
        {{"--window-size", "1x16384"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 1, 16384, 0, 1, 0},
        {{"--scaling", "sharp"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 0, 1, 0},
        {{"--scaling", "smooth"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSmooth, 640, 480, 0, 1, 0},
        {{"--scaling=integer"}, WindowKind::kDesktopFullscreen, 0, Scaling::kInteger, 640, 480, 0, 1, 0},
        {{"--display", "1"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 1, 1, 0},
        {{"--display=63"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 63, 1, 0},
        {{"--no-vsync"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 0, 0, 0},
        {{"--mute"}, WindowKind::kDesktopFullscreen, 0, Scaling::kSharp, 640, 480, 0, 1, 1},
        {{"-w", "--mute", "--no-vsync", "--display", "2", "--scaling", "smooth"}, WindowKind::kWindowed, 1,
         Scaling::kSmooth, 640, 480, 2, 0, 1},
    };
    for (const GoodCase& c : cases) {
        const CommandLine line = Parse(c.args);
        SCOPED_TRACE(Joined(c.args));
        // This check is fatal: the first list that does not ask for the show ends the test, and
        // later rows are not tried.
        ASSERT_EQ(line.action, CommandAction::kRunShow);
        EXPECT_EQ(line.display.kind, c.kind);
        EXPECT_EQ(line.windowed, c.windowed);
        EXPECT_EQ(line.display.scaling, c.scaling);
        EXPECT_EQ(line.display.windowWidth, c.windowWidth);
        EXPECT_EQ(line.display.windowHeight, c.windowHeight);
        EXPECT_EQ(line.display.displayIndex, c.displayIndex);
        EXPECT_EQ(line.display.vsync, c.vsync);
        EXPECT_EQ(line.mute, c.mute);
    }
}

// Several lists lie one step outside a value that ReadsEachOption accepts: display 63 passes and
// 64 is refused, a side of 16384 passes and 16385 is refused. Names must match in case, so "Sharp"
// fails.
TEST(DisplayCommandLine, RefusesBadValues) {
    const std::vector<std::vector<const char*>> bad = {
        {"--window-size"},          {"--window-size", ""},        {"--window-size", "1280"},
        {"--window-size", "0x480"}, {"--window-size", "640x0"},   {"--window-size", "16385x480"},
        {"--window-size", "-1x2"},  {"--window-size", "640x480x"}, {"--window-size", "axb"},
        {"--window-size", "640*480"}, {"--scaling"},              {"--scaling", "nearest"},
        {"--scaling", "Sharp"},     {"--scaling", ""},            {"--display"},
        {"--display", "-1"},        {"--display", "64"},          {"--display", "one"},
        {"--display", "1.5"},       {"-w", "--mode-switch"},      {"--windowed", "--fullscreen"},
        {"--vsync"},                {"-x"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(Parse(args).action, CommandAction::kUsageError) << Joined(args);
    }
}

}  // namespace
