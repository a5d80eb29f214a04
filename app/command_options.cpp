/*
 * Holds the table that drives the command line, together with the readers its rows point to.
 * ParseCommandLine walks the rows for an argument, takes the first that matches and calls its
 * reader, which writes straight into the CommandLine being built. A reader answers 0 or 1; after a
 * 1 with nothing in `why`, the parser builds the message from the row's name, the value and
 * `refusal`. PrintUsage walks the same rows, so their order is also the order of the help.
 */
#include "app/command_options.h"

#include <cstdint>
#include <cstring>

#include "base/number_parsers.h"
#include "capture/video/output_kinds.h"

namespace {

// The refusal text of --window-size spells this number out, so the two must change together.
constexpr int32_t kLargestWindow = 16384;
// Checks the number's range only; nothing here asks whether such a monitor is connected.
constexpr uint64_t kLargestDisplayIndex = 63;
// A capture's bounds are CaptureOptionsProblem's, which names them; its
// parser only keeps each side to nine digits.
constexpr int32_t kLargestSizeText = 999999999;
// The texts are plain literals and cannot follow the constant, so a changed limit stops the build
// until they are rewritten.
static_assert(kMaxCaptureJobs == 64, "--jobs' help and refusal say 1 to 64");

// Parses into 64 bits and narrows only after both bounds are checked, so `limit` must fit the type
// of `field`. A refused value leaves `field` as it was.
template <typename Field>
int ReadWhole(const char* value, uint64_t least, uint64_t limit, Field* field) {
    uint64_t number = 0;
    // The parser is handed only the upper bound, so the lower one is checked here: with `least` 1,
    // as for --jobs, a parsed 0 is refused.
    if (ParseWholeNumber(value, limit, &number) != 0 || number < least) return 1;
    *field = static_cast<Field>(number);
    return 0;
}

// The match is exact and case-sensitive: "Sharp" is refused and the scaling keeps its earlier
// value. `why` can stay unused because the row has a `refusal`.
int ReadScaling(const char* value, CommandLine* line, std::string*) {
    if (std::strcmp(value, "sharp") == 0) line->display.scaling = Scaling::kSharp;
    else if (std::strcmp(value, "smooth") == 0) line->display.scaling = Scaling::kSmooth;
    else if (std::strcmp(value, "integer") == 0) line->display.scaling = Scaling::kInteger;
    else return 1;
    return 0;
}

// The row for --video has no `refusal`, so each path that returns 1 must fill `why`; otherwise the
// parser would append a null pointer to its message.
int ReadVideoPath(const char* value, CommandLine* line, std::string* why) {
    if (value[0] == '\0') {
        *why = "--video needs a file name";
        return 1;
    }
    // Written before it is checked. A null left here goes no further, since the parser answers a
    // refusal with a fresh CommandLine.
    line->capture.container = OutputKindForPath(value);
    if (line->capture.container == nullptr) {
        *why = std::string("--video: '") + value + "' must end in " + OutputKindChoices();
        return 1;
    }
    line->capture.videoPath = value;
    return 0;
}

// The parser accepts an option when its mask shares at least one bit with the run. With --video
// alone the run is 4, and 6 & 4 is nonzero, so --fps is taken; in a show, 6 & 1 is 0 and it is
// refused.
constexpr unsigned kAnyCapture = kCaptureRun | kVideoRun;
// For the rows with an action, --help and --version. The parser returns at those before it checks
// runs or calls `read`, which is why they can leave `read` null.
constexpr unsigned kEveryRun = kShowRun | kCaptureRun | kVideoRun;

// In the order --help lists them.
const CommandOption kOptions[] = {
    {.name = "--fullscreen", .shortName = "-f", .runs = kShowRun, .choice = 1,
     // The default already; given, it only refuses --windowed beside it.
     .read = [](const char*, CommandLine*, std::string*) { return 0; },
     .help = {"fullscreen on the desktop as it is, the picture scaled to fit", "(the default)"}},
    {.name = "--windowed", .shortName = "-w", .runs = kShowRun, .choice = 1,
     .read = [](const char*, CommandLine* line, std::string*) {
         // Both fields are set together. --mode-switch writes `kind` too, but the parser refuses
         // that pair, so neither can overwrite the other in an accepted line.
         line->windowed = 1;
         line->display.kind = WindowKind::kWindowed;
         return 0;
     },
     .help = {"play in a resizable window (640x480 unless --window-size)"}},
    {.name = "--window-size", .valueText = "WxH", .valueWhat = "a size, WxH", .runs = kShowRun,
     .read = [](const char* value, CommandLine* line, std::string*) {
         return ParseSize(value, kLargestWindow, &line->display.windowWidth, &line->display.windowHeight);
     },
     .refusal = "is not a size (WxH, 1 to 16384 each: 1280x960)",
     .help = {"the window's size, e.g. 1280x960; without --windowed, the",
              "size of the window Alt+Enter switches to"}},
    {.name = "--mode-switch", .runs = kShowRun, .choice = 1,
     .read = [](const char*, CommandLine* line, std::string*) {
         // --fullscreen writes nothing, so -f before or after this option still ends as a mode
         // switch.
         line->display.kind = WindowKind::kModeSwitch;
         return 0;
     },
     .help = {"the original fullscreen: switch the display to 640x480"}},
    {.name = "--scaling", .valueText = "MODE", .valueWhat = "sharp, smooth or integer", .runs = kShowRun,
     .read = ReadScaling, .refusal = "is not sharp, smooth or integer",
     .help = {"sharp (default: crisp pixels, then smoothed to fit),",
              "smooth (filtered), integer (whole factors only, black around)"}},
    {.name = "--display", .valueText = "N", .valueWhat = "a display number", .runs = kShowRun,
     .read = [](const char* value, CommandLine* line, std::string*) {
         return ReadWhole(value, 0, kLargestDisplayIndex, &line->display.displayIndex);
     },
     .refusal = "is not a display number (0 is the first, up to 63)",
     .help = {"the monitor to play on, 0 is the first"}},
    {.name = "--no-vsync", .runs = kShowRun,
     .read = [](const char*, CommandLine* line, std::string*) {
         line->display.vsync = 0;
         return 0;
     },
     .help = {"draw as fast as possible instead of once per refresh"}},
    {.name = "--mute", .runs = kShowRun,
     .read = [](const char*, CommandLine* line, std::string*) {
         line->mute = 1;
         return 0;
     },
     .help = {"open no audio device"}},
    {.name = "--capture", .valueText = "DIR", .valueWhat = "a directory", .runs = kCaptureRun,
     .starts = kCaptureRun,
     .read = [](const char* value, CommandLine* line, std::string* why) {
         // "--capture=" arrives here as an empty value, not as a missing one. This row has no
         // `refusal` either, so the message must be set here.
         if (value[0] == '\0') {
             *why = "--capture needs a directory";
             return 1;
         }
         line->capture.directory = value;
         return 0;
     },
     .help = {"draw the show offline, without showing it, into",
              "DIR/frame-000000.png ... and DIR/audio.wav"}},
    {.name = "--video", .valueText = "FILE", .valueWhat = "a file name ending in .mp4 or .mkv", .runs = kAnyCapture,
     .starts = kVideoRun, .read = ReadVideoPath,
     .help = {"encode it with ffmpeg: .mp4 (H.264 + AAC) or .mkv (lossless)"}},
    {.name = "--fps", .valueText = "N[/D]", .valueWhat = "a frame rate, N or N/D", .runs = kAnyCapture,
     .read = [](const char* value, CommandLine* line, std::string*) {
         return ParseFrameRate(value, &line->capture.rate);
     },
     .refusal = "is not a frame rate (N or N/D, up to 1000 fps: 60, 25, 30000/1001)",
     .help = {"frames per second of a capture (default 60; e.g. 30000/1001)"}},
    {.name = "--seconds", .valueText = "S", .valueWhat = "a length in seconds", .runs = kAnyCapture,
     .read = [](const char* value, CommandLine* line, std::string*) {
         // Set before the value is parsed, which does no harm: if the parse fails, the whole line
         // is discarded.
         line->capture.lengthGiven = 1;
         return ParseCaptureLength(value, &line->capture.length);
     },
     .refusal = "is not a length (seconds above 0, up to 21600: 10, 2.5)",
     .help = {"length of a capture (default: the credits, the transition",
              "and one full trip round the shapes, 160 s at 60 fps)"}},
    {.name = "--size", .valueText = "WxH", .valueWhat = "a frame size, WxH", .runs = kAnyCapture,
     .read = [](const char* value, CommandLine* line, std::string*) {
         // A side within nine digits but too large for a capture is not refused here.
         // CaptureOptionsProblem judges it after the last argument, when the other capture options
         // are known too.
         return ParseSize(value, kLargestSizeText, &line->capture.width, &line->capture.height);
     },
     .refusal = "is not a frame size (WxH, e.g. 1920x1080 or 1440x1080)",
     .help = {"the captured frames' size (default 640x480): the picture",
              "scaled sharp, 4:3 kept, black around; e.g. 1920x1080"}},
    {.name = "--fade", .valueText = "S", .valueWhat = "a length in seconds", .runs = kAnyCapture,
     .read = [](const char* value, CommandLine* line, std::string*) {
         return ParseFadeLength(value, &line->capture.fade);
     },
     .refusal = "is not a length (seconds, 0 to 21600: 2, 0.5)",
     .help = {"fade picture and music out over the last S seconds", "(default 0; 2 suits video sites)"}},
    // It clears the frames of an earlier capture in DIR; beside a video alone
    // it has nothing to clear, and is taken as before.
    {.name = "--overwrite", .runs = kAnyCapture,
     .read = [](const char*, CommandLine* line, std::string*) {
         // Only records the wish; no frame is touched while the arguments are being read.
         line->capture.overwrite = 1;
         return 0;
     },
     .help = {"replace the frames and WAV of an earlier capture in DIR"}},
    {.name = "--start-tick", .valueText = "MS", .valueWhat = "a tick count in milliseconds", .runs = kAnyCapture,
     .read = [](const char* value, CommandLine* line, std::string*) {
         // The limit refuses 4294967296, which would wrap to 0 in 32 bits.
         return ReadWhole(value, 0, UINT32_MAX, &line->capture.startTick);
     },
     .refusal = "is not a tick count (0 to 4294967295 ms)",
     .help = {"the tick count a capture starts at (default 0)"}},
    {.name = "--jobs", .valueText = "N", .valueWhat = "a number of drawing processes", .runs = kAnyCapture,
     .read = [](const char* value, CommandLine* line, std::string*) {
         return ReadWhole(value, 1, kMaxCaptureJobs, &line->capture.jobs);
     },
     .refusal = "is not a number of drawing processes (1 to 64; 1 draws in this one)",
     .help = {"drawing processes of a capture, 1 to 64 (default: one for",
              "every two usable cores, at most 6; 1 draws in this process)"}},
    {.name = "--help", .shortName = "-h", .runs = kEveryRun, .action = CommandAction::kHelp,
     .help = {"show this help and exit"}},
    {.name = "--version", .runs = kEveryRun, .action = CommandAction::kVersion,
     .help = {"show the version and exit"}},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed. Callers keep
// pointers to rows and compare their addresses, so each call must hand out this same array. The
// parser records at most 32 given options, which the number of rows should stay within.
std::span<const CommandOption> CommandOptionTable() { return kOptions; }
