// The rules every option follows: a value that looks like an option is not
// taken as one, an option given twice is refused, a missing value is named as
// missing, and what the user typed is shown with its control characters
// escaped. Each refusal is one line on standard error and exit 64.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct Parsed {
    CommandLine line;
    std::string message;  // what went to standard error
};

Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quenmar-intro");
    testing::internal::CaptureStderr();
    const CommandLine line = ParseCommandLine(static_cast<int>(args.size()), args.data());
    return {line, testing::internal::GetCapturedStderr()};
}

std::string Joined(const std::vector<const char*>& args) {
    std::string joined;
    for (const char* a : args) joined += std::string(a) + " ";
    return joined;
}

struct RefusedCase {
    std::vector<const char*> args;
    const char* says;  // a part of the message
};

TEST(CommandLineRules, RefusesWithOneLineThatSaysWhy) {
    const std::vector<RefusedCase> cases = {
        // A value that looks like an option.
        {{"--capture", "--windowed"}, "--capture is missing its value (a directory): '--windowed' looks like an option"},
        {{"--video", "-w"}, "--video is missing its value"},
        {{"--capture", "d", "--fps", "--seconds", "2"}, "--fps is missing its value (a frame rate, N or N/D)"},
        {{"--window-size", "-f"}, "--window-size is missing its value"},
        {{"--display", "-1"}, "write --display=-1"},
        // A missing value.
        {{"--capture"}, "--capture is missing its value (a directory)"},
        {{"--capture", "d", "--seconds"}, "--seconds is missing its value (a length in seconds)"},
        {{"--scaling"}, "--scaling is missing its value (sharp, smooth or integer)"},
        {{"--start-tick"}, "--start-tick is missing its value"},
        // Given twice, in either spelling.
        {{"--capture", "a", "--capture", "b"}, "--capture is given twice (each option may be given once)"},
        {{"--capture=a", "--capture", "b"}, "--capture is given twice"},
        {{"--capture", "a", "--fps", "30", "--fps=25"}, "--fps is given twice"},
        {{"--scaling", "smooth", "--scaling", "sharp"}, "--scaling is given twice"},
        {{"-w", "--windowed"}, "--windowed is given twice"},
        {{"-w", "-w"}, "-w is given twice"},
        {{"--mute", "--mute"}, "--mute is given twice"},
        {{"--no-vsync", "--no-vsync"}, "--no-vsync is given twice"},
        {{"-f", "--fullscreen"}, "--fullscreen is given twice"},
        {{"--mode-switch", "--mode-switch"}, "--mode-switch is given twice"},
        // Control characters shown escaped.
        {{"--bad\n\x1b[2J"}, "unknown option '--bad\\n\\x1b[2J'"},
        {{"--video", "a\tb.avi"}, "--video: 'a\\tb.avi' must end in"},
        {{"--capture", "d", "--fps", "6\r0\x7f"}, "--fps: '6\\r0\\x7f' is not a frame rate"},
    };
    for (const RefusedCase& c : cases) {
        const Parsed parsed = Parse(c.args);
        SCOPED_TRACE(Joined(c.args));
        EXPECT_EQ(parsed.line.action, CommandAction::kUsageError);
        EXPECT_NE(parsed.message.find(c.says), std::string::npos) << parsed.message;
        EXPECT_EQ(std::count(parsed.message.begin(), parsed.message.end(), '\n'), 1) << parsed.message;
        EXPECT_EQ(parsed.message.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
        EXPECT_EQ(parsed.message.rfind("quenmar-intro: ", 0), 0u) << parsed.message;
    }
}

TEST(CommandLineRules, AValueThatStartsWithADashCanBeAttached) {
    const Parsed capture = Parse({"--capture=--windowed"});
    ASSERT_EQ(capture.line.action, CommandAction::kCapture) << capture.message;
    EXPECT_STREQ(capture.line.capture.directory, "--windowed");
    // A lone dash is a name, not an option.
    const Parsed dash = Parse({"--capture", "-"});
    ASSERT_EQ(dash.line.action, CommandAction::kCapture) << dash.message;
    EXPECT_STREQ(dash.line.capture.directory, "-");
}

TEST(CommandLineRules, HelpListsTheShortFormAndTheRules) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    PrintUsage(file);
    std::rewind(file);
    std::string usage;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) usage.append(buffer, n);
    std::fclose(file);
    EXPECT_NE(usage.find("  -h, --help "), std::string::npos) << usage;
    EXPECT_NE(usage.find("Each option may be given once."), std::string::npos) << usage;
}

}  // namespace
