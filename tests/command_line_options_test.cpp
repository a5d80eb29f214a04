// Every option in every run of the program: given alone (the show), beside
// --capture DIR and beside --video FILE, before or after it. The show's
// options are refused with a capture and a capture's without one, each with
// one line saying why; what is taken lands where it belongs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_options.h"
#include "support/capture_files.h"

namespace {

// The values index kRunNames, kRunArgs and OptionCase::refusal, so a new run or a new order has to
// be made in all of them together.
enum ProgramRunKind { kShow, kCapture, kVideo };
const char* const kRunNames[] = {"the show", "a capture", "a video"};
// What selects each run on the command line. The show's list is empty, so for it both orders of
// the main test parse the same arguments.
const std::vector<const char*> kRunArgs[] = {{}, {"--capture", "out"}, {"--video", "out.mkv"}};

// One row is parsed six times by the main test: three runs, each with the option before and after
// the run's own arguments.
struct OptionCase {
    // The first element must be the option itself, since the table test reads its spelling from
    // there.
    std::vector<const char*> args;
    bool (*took)(const CommandLine&);   // the option's value is where it belongs
    std::array<const char*, 3> refusal;  // by run: null when taken, else a part of the one line
    std::optional<CommandAction> action = std::nullopt;  // when taken; unset: kRunShow for the show, else kCapture
};

constexpr const char* kTaken = nullptr;

// The name is pasted to the text by joining adjacent string literals, so it must be a literal and
// not a variable. The rows for -f and -w pass the long name, because the refusal is expected to
// use it whichever spelling was typed.
#define SHOW_ONLY(name) \
    { kTaken, name " cannot be combined with --capture: a capture draws offline", name " cannot be combined with --video" }
#define CAPTURE_ONLY(name) \
    { name " needs --capture DIR or --video FILE", kTaken, kTaken }

const std::vector<OptionCase>& Cases() {
    // Built on the first call and kept, so the reference returned stays valid while the tests loop
    // over it.
    static const std::vector<OptionCase> cases = {
        {{"--fullscreen"}, [](const CommandLine& l) { return l.display.kind == WindowKind::kDesktopFullscreen && !l.windowed; },
         SHOW_ONLY("--fullscreen")},
        {{"-f"}, [](const CommandLine& l) { return l.display.kind == WindowKind::kDesktopFullscreen && !l.windowed; },
         SHOW_ONLY("--fullscreen")},
        {{"--windowed"}, [](const CommandLine& l) { return l.display.kind == WindowKind::kWindowed && l.windowed == 1; },
         SHOW_ONLY("--windowed")},
        {{"-w"}, [](const CommandLine& l) { return l.display.kind == WindowKind::kWindowed && l.windowed == 1; },
         SHOW_ONLY("--windowed")},
        // Without --windowed: the window Alt+Enter switches to.
        {{"--window-size", "800x600"},
         [](const CommandLine& l) {
             // Both numbers differ from each other, so swapping width and height would fail here.
             return l.display.windowWidth == 800 && l.display.windowHeight == 600 &&
                    l.display.kind == WindowKind::kDesktopFullscreen;
         },
         SHOW_ONLY("--window-size")},
        {{"--mode-switch"}, [](const CommandLine& l) { return l.display.kind == WindowKind::kModeSwitch; },
         SHOW_ONLY("--mode-switch")},
        {{"--scaling", "integer"}, [](const CommandLine& l) { return l.display.scaling == Scaling::kInteger; },
         SHOW_ONLY("--scaling")},
        {{"--display=3"}, [](const CommandLine& l) { return l.display.displayIndex == 3; }, SHOW_ONLY("--display")},
        {{"--no-vsync"}, [](const CommandLine& l) { return l.display.vsync == 0; }, SHOW_ONLY("--no-vsync")},
        {{"--mute"}, [](const CommandLine& l) { return l.mute == 1; }, SHOW_ONLY("--mute")},
        {{"--capture", "frames"}, [](const CommandLine& l) { return std::strcmp(l.capture.directory, "frames") == 0; },
         {kTaken, "--capture is given twice", kTaken}, CommandAction::kCapture},
        {{"--video", "clip.mp4"}, [](const CommandLine& l) { return std::strcmp(l.capture.videoPath, "clip.mp4") == 0; },
         {kTaken, kTaken, "--video is given twice"}, CommandAction::kCapture},
        {{"--fps", "30000/1001"},
         [](const CommandLine& l) { return l.capture.rate.numerator == 30000 && l.capture.rate.denominator == 1001; },
         CAPTURE_ONLY("--fps")},
        {{"--seconds", "2.5"},
         [](const CommandLine& l) {
             // The length is held as a whole number over a scale, so 2.5 is expected exactly as 25
             // over 10, with no rounding; the 2 given to --fade is likewise 2 over 1.
             return l.capture.lengthGiven == 1 && l.capture.length.value == 25 && l.capture.length.scale == 10;
         },
         CAPTURE_ONLY("--seconds")},
        {{"--size", "1920x1080"}, [](const CommandLine& l) { return l.capture.width == 1920 && l.capture.height == 1080; },
         CAPTURE_ONLY("--size")},
        {{"--fade", "2"}, [](const CommandLine& l) { return l.capture.fade.value == 2 && l.capture.fade.scale == 1; },
         CAPTURE_ONLY("--fade")},
        // It clears an earlier capture's frames from DIR; a video alone takes it and has none.
        {{"--overwrite"}, [](const CommandLine& l) { return l.capture.overwrite == 1; },
         CAPTURE_ONLY("--overwrite")},
        {{"--start-tick", "4294967295"}, [](const CommandLine& l) { return l.capture.startTick == 4294967295u; },
         CAPTURE_ONLY("--start-tick")},
        {{"--jobs", "3"}, [](const CommandLine& l) { return l.capture.jobs == 3; }, CAPTURE_ONLY("--jobs")},
        {{"--help"}, [](const CommandLine&) { return true; }, {kTaken, kTaken, kTaken}, CommandAction::kHelp},
        {{"-h"}, [](const CommandLine&) { return true; }, {kTaken, kTaken, kTaken}, CommandAction::kHelp},
        {{"--version"}, [](const CommandLine&) { return true; }, {kTaken, kTaken, kTaken}, CommandAction::kVersion},
    };
    return cases;
}

struct Parsed {
    CommandLine line;
    std::string message;  // what went to standard error
};

// Takes its arguments by value because it puts the program's name in front, where argv[0] belongs;
// the caller's list stays as it was for the trace.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quenmar-intro");
    // The capture has to begin before the parse, or the refusal would go to the real standard
    // error and the message would come back empty.
    testing::internal::CaptureStderr();
    // The vector has no null pointer after its last argument, unlike the argv of main, so the
    // count is what marks the end.
    const CommandLine line = ParseCommandLine(static_cast<int>(args.size()), args.data());
    return {line, testing::internal::GetCapturedStderr()};
}

std::string Joined(const std::vector<const char*>& args) {
    std::string joined;
    for (const char* a : args) joined += std::string(a) + " ";
    return joined;
}

TEST(CommandLineOptions, EveryOptionInEveryRun) {
    for (const OptionCase& c : Cases()) {
        for (const ProgramRunKind run : {kShow, kCapture, kVideo}) {
            for (const bool optionFirst : {true, false}) {
                // A copy, since the other half is appended to it. For --mute in a capture this
                // gives "--mute --capture out" first and "--capture out --mute" second.
                std::vector<const char*> args = optionFirst ? c.args : kRunArgs[run];
                const std::vector<const char*>& after = optionFirst ? kRunArgs[run] : c.args;
                args.insert(args.end(), after.begin(), after.end());
                SCOPED_TRACE(std::string(kRunNames[run]) + ": " + Joined(args));
                const Parsed parsed = Parse(args);
                const char* refusal = c.refusal[run];
                // A comparison of pointers: null means the option is taken, and the text is not
                // looked at.
                if (refusal == kTaken) {
                    // Without an action of its own, a row expects the run's usual one. --capture
                    // names kCapture because, given in the show's run, it turns that run into a
                    // capture.
                    EXPECT_EQ(parsed.line.action, c.action.value_or(run == kShow ? CommandAction::kRunShow
                                                                                 : CommandAction::kCapture))
                        << parsed.message;
                    EXPECT_TRUE(c.took(parsed.line));
                    // An option that is taken must also be silent, so a warning printed beside a
                    // correct result fails.
                    EXPECT_EQ(parsed.message, "");
                    continue;
                }
                EXPECT_EQ(parsed.line.action, CommandAction::kUsageError);
                EXPECT_NE(parsed.message.find(refusal), std::string::npos) << parsed.message;
                // Searching backwards from position 0 can match only at the very start, so this
                // tests a prefix.
                EXPECT_EQ(parsed.message.rfind("quenmar-intro: ", 0), 0u) << parsed.message;
                EXPECT_EQ(std::count(parsed.message.begin(), parsed.message.end(), '\n'), 1) << parsed.message;
            }
        }
    }
}

// A new option cannot escape the cases above, nor a case outlive its option.
TEST(CommandLineOptions, TheCasesSpellEveryOptionOfTheTable) {
    std::set<std::string> spelled;
    for (const OptionCase& c : Cases()) {
        const std::string first = c.args[0];
        // Cuts an attached value off: "--display=3" becomes "--display". Without an equals sign
        // find gives npos, and substr then keeps the whole spelling.
        spelled.insert(first.substr(0, first.find('=')));
    }
    std::set<std::string> table;
    for (const CommandOption& option : CommandOptionTable()) {
        table.insert(option.name);
        if (option.shortName != nullptr) table.insert(option.shortName);
    }
    // Equality of the sets works both ways: an option without a row and a row without an option
    // both fail. Long and short names count separately, so -f needs its own row beside
    // --fullscreen.
    EXPECT_EQ(spelled, table);
}

// Returns the help text by way of a temporary file, as PrintUsage writes to a FILE. If that file
// can't be made the result is empty, and the searches in the test below fail.
std::string Usage() {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "";
    PrintUsage(file);
    // Writing must be followed by a reposition before the same stream is read, and reading has to
    // start at the top.
    std::rewind(file);
    std::string usage;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) usage.append(buffer, n);
    std::fclose(file);
    return usage;
}

TEST(CommandLineOptions, HelpHasALineForEveryOptionAndEveryOptionInTheSynopsis) {
    const std::string usage = Usage();
    // The synopsis runs to the first blank line. The added 1 keeps its last newline, which the
    // expected lines below end with; if there is no blank line, npos + 1 wraps to 0 and the
    // synopsis is empty.
    const std::string synopsis = usage.substr(0, usage.find("\n\n") + 1);
    for (const CommandOption& option : CommandOptionTable()) {
        SCOPED_TRACE(option.name);
        // For --help this builds a newline, two spaces and "-h, --help ". The newline ties the
        // match to the start of a line, and the last space stops a longer name with the same
        // beginning from matching.
        std::string label = std::string("\n  ") + (option.shortName != nullptr ? std::string(option.shortName) + ", " : "") +
                            option.name + (option.valueText != nullptr ? std::string(" ") + option.valueText : "") + " ";
        EXPECT_NE(usage.find(label), std::string::npos) << usage;
        EXPECT_NE(synopsis.find(std::string(option.name) + (option.valueText != nullptr ? " " : "")), std::string::npos)
            << synopsis;
    }
    for (const std::string line : {"Usage: quenmar-intro [--fullscreen | --windowed | --mode-switch] [--window-size WxH]\n",
                                   "       quenmar-intro --capture DIR [--video FILE] [--fps N[/D]] [--seconds S]\n",
                                   "       quenmar-intro -h | --help | --version\n"}) {
        EXPECT_NE(synopsis.find(line), std::string::npos) << synopsis;
    }
    EXPECT_NE(usage.find("  --window-size WxH  the window's size, e.g. 1280x960; without --windowed, the\n"
                         "                   size of the window Alt+Enter switches to\n"),
              std::string::npos)
        << usage;
    size_t longest = 0;
    for (size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
        // Skips the synopsis and the blank line after it, since the limit is for the option lines:
        // the first synopsis line expected above is already 84 characters long.
        if (start > synopsis.size()) longest = std::max(longest, end - start);
    }
    EXPECT_LE(longest, 80u) << "the option lines fit a terminal";
}

// The program itself: exit 64, one line, nothing made.
TEST(CommandLineOptions, TheProgramRefusesAnOptionOfTheOtherRunWithExit64) {
    // A leading @ is replaced by a path inside the case's temporary directory, so "@.mkv" becomes
    // that directory followed by "/out.mkv".
    const std::vector<std::vector<std::string>> refused = {
        {"--capture", "@", "--windowed"},
        {"--mute", "--video", "@.mkv"},
        {"--jobs", "2"},
    };
    // Each list is copied, because the loop below rewrites its arguments in place.
    for (std::vector<std::string> args : refused) {
        TempDir tmp;
        for (std::string& arg : args) {
            if (arg[0] == '@') arg = tmp.path + "/out" + arg.substr(1);
        }
        const ProgramRun run = RunIntro(args);
        EXPECT_EQ(run.exitCode, 64) << run.errorText;
        EXPECT_EQ(std::count(run.errorText.begin(), run.errorText.end(), '\n'), 1) << run.errorText;
        // The --jobs row has neither a capture nor a video, so its refusal is the one about a
        // missing run; the other two mix options of both runs.
        EXPECT_NE(run.errorText.find(args[0] == "--jobs" ? "needs --capture DIR or --video FILE" : "cannot be combined with"),
                  std::string::npos)
            << run.errorText;
        // The output paths lie in this directory, so finding it empty shows that the refusal came
        // before any output was made.
        EXPECT_TRUE(ListDirectory(tmp.path).empty());
    }
}

}  // namespace
