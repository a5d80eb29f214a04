#include "app/command_line.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "capture/video/output_kinds.h"

namespace {

// Control characters (a newline, an escape sequence) in an argument must not
// reach the terminal as they are: they are written \n, \t, \r or \xNN.
std::string Escaped(const char* text) {
    std::string shown;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') shown += "\\n";
        else if (c == '\t') shown += "\\t";
        else if (c == '\r') shown += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

__attribute__((format(printf, 1, 2))) CommandLine UsageError(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, "quenmar-intro: %s (quenmar-intro --help lists the options)\n", Escaped(message).c_str());
    CommandLine line = {};
    line.action = CommandAction::kUsageError;
    return line;
}

enum class ValueOutcome { kNotThisOption, kGiven, kMissing, kLooksLikeOption };

// "--name value" or "--name=value". A separate value that starts with '-' is
// taken for the next option, not for this one's value (--capture --windowed
// must not capture into a folder named --windowed): it can still be given
// attached, --capture=-dir.
ValueOutcome OptionValue(const char* name, int argc, const char* const* argv, int* i, const char** value) {
    const char* arg = argv[*i];
    const size_t length = std::strlen(name);
    *value = nullptr;
    if (std::strncmp(arg, name, length) != 0) return ValueOutcome::kNotThisOption;
    if (arg[length] == '=') {
        *value = arg + length + 1;
        return ValueOutcome::kGiven;
    }
    if (arg[length] != '\0') return ValueOutcome::kNotThisOption;
    if (*i + 1 >= argc) return ValueOutcome::kMissing;
    const char* next = argv[*i + 1];
    if (next[0] == '-' && next[1] != '\0') {
        *value = next;
        return ValueOutcome::kLooksLikeOption;
    }
    *i += 1;
    *value = next;
    return ValueOutcome::kGiven;
}

// The options that take a value, and what the value is, for the message when it is missing.
struct ValueOption {
    const char* name;
    const char* what;
};

constexpr ValueOption kValueOptions[] = {
    {"--window-size", "a size, WxH"},
    {"--display", "a display number"},
    {"--scaling", "sharp, smooth or integer"},
    {"--capture", "a directory"},
    {"--video", "a file name ending in .mp4 or .mkv"},
    {"--fps", "a frame rate, N or N/D"},
    {"--seconds", "a length in seconds"},
    {"--start-tick", "a tick count in milliseconds"},
    {"--fade", "a length in seconds"},
    {"--size", "a frame size, WxH"},
    {"--jobs", "a number of drawing processes"},
};

// Every option may be given once: a second one is refused rather than one of
// the two silently winning. Flags and their short forms count as one option.
struct SeenOptions {
    const char* names[32];
    int count;
};

bool SeenBefore(SeenOptions* seen, const char* name) {
    for (int k = 0; k < seen->count; ++k) {
        if (std::strcmp(seen->names[k], name) == 0) return true;
    }
    if (seen->count < 32) seen->names[seen->count++] = name;
    return false;
}

// A whole number from 0 to limit, digits only. 0 on success.
int ParseWhole(const char* text, long limit, long* number) {
    if (text == nullptr || text[0] == '\0' || std::strlen(text) > 9) return 1;
    long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 1;
        value = value * 10 + (*p - '0');
    }
    if (value > limit) return 1;
    *number = value;
    return 0;
}

constexpr long kLargestWindow = 16384;
constexpr long kLargestDisplayIndex = 63;

// "WxH", each side from 1 to kLargestWindow. 0 on success.
int ParseWindowSize(const char* text, int32_t* width, int32_t* height) {
    if (text == nullptr) return 1;
    const char* x = std::strchr(text, 'x');
    if (x == nullptr || x - text > 9) return 1;
    char across[10] = {};
    std::memcpy(across, text, static_cast<size_t>(x - text));
    long w = 0, h = 0;
    if (ParseWhole(across, kLargestWindow, &w) != 0 || ParseWhole(x + 1, kLargestWindow, &h) != 0) return 1;
    if (w < 1 || h < 1) return 1;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return 0;
}

int ParseScaling(const char* text, Scaling* scaling) {
    if (text == nullptr) return 1;
    if (std::strcmp(text, "sharp") == 0) *scaling = Scaling::kSharp;
    else if (std::strcmp(text, "smooth") == 0) *scaling = Scaling::kSmooth;
    else if (std::strcmp(text, "integer") == 0) *scaling = Scaling::kInteger;
    else return 1;
    return 0;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line = {CommandAction::kRunShow, 0, kDefaultDisplayOptions, 0, DefaultCaptureOptions()};
    bool fullscreenGiven = false;
    bool modeSwitch = false;
    bool timingGiven = false;
    const char* timingOption = nullptr;
    SeenOptions seen = {};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Flags first: their long name stands for both spellings.
        const char* flag = nullptr;
        if (std::strcmp(arg, "--windowed") == 0 || std::strcmp(arg, "-w") == 0) flag = "--windowed";
        else if (std::strcmp(arg, "--fullscreen") == 0 || std::strcmp(arg, "-f") == 0) flag = "--fullscreen";
        else if (std::strcmp(arg, "--mode-switch") == 0) flag = "--mode-switch";
        else if (std::strcmp(arg, "--no-vsync") == 0) flag = "--no-vsync";
        else if (std::strcmp(arg, "--mute") == 0) flag = "--mute";
        else if (std::strcmp(arg, "--overwrite") == 0) flag = "--overwrite";
        if (flag != nullptr) {
            if (SeenBefore(&seen, flag)) return UsageError("%s is given twice (each option may be given once)", arg);
            const std::string_view given = flag;
            if (given == "--windowed") line.windowed = 1;
            else if (given == "--fullscreen") fullscreenGiven = true;
            else if (given == "--mode-switch") modeSwitch = true;
            else if (given == "--no-vsync") line.display.vsync = 0;
            else if (given == "--mute") line.mute = 1;
            else {
                line.capture.overwrite = 1;
                timingGiven = true;
                timingOption = "--overwrite";
            }
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            line.action = CommandAction::kHelp;
            return line;
        }
        if (std::strcmp(arg, "--version") == 0) {
            line.action = CommandAction::kVersion;
            return line;
        }
        const char* option = nullptr;
        const char* value = nullptr;
        for (const ValueOption& candidate : kValueOptions) {
            const ValueOutcome outcome = OptionValue(candidate.name, argc, argv, &i, &value);
            if (outcome == ValueOutcome::kNotThisOption) continue;
            if (outcome == ValueOutcome::kMissing) {
                return UsageError("%s is missing its value (%s)", candidate.name, candidate.what);
            }
            if (outcome == ValueOutcome::kLooksLikeOption) {
                return UsageError("%s is missing its value (%s): '%s' looks like an option; to mean it as the value "
                                  "write %s=%s",
                                  candidate.name, candidate.what, value, candidate.name, value);
            }
            if (SeenBefore(&seen, candidate.name)) {
                return UsageError("%s is given twice (each option may be given once)", candidate.name);
            }
            option = candidate.name;
            break;
        }
        if (option == nullptr) return UsageError("unknown option '%s'", arg);
        const std::string_view name = option;
        if (name == "--window-size") {
            if (ParseWindowSize(value, &line.display.windowWidth, &line.display.windowHeight) != 0) {
                return UsageError("--window-size: '%s' is not a size (WxH, 1 to 16384 each: 1280x960)", value);
            }
        } else if (name == "--display") {
            long index = 0;
            if (ParseWhole(value, kLargestDisplayIndex, &index) != 0) {
                return UsageError("--display: '%s' is not a display number (0 is the first, up to 63)", value);
            }
            line.display.displayIndex = static_cast<int32_t>(index);
        } else if (name == "--scaling") {
            if (ParseScaling(value, &line.display.scaling) != 0) {
                return UsageError("--scaling: '%s' is not sharp, smooth or integer", value);
            }
        } else if (name == "--capture") {
            if (value[0] == '\0') return UsageError("--capture needs a directory");
            line.capture.directory = value;
        } else if (name == "--video") {
            if (value[0] == '\0') return UsageError("--video needs a file name");
            line.capture.container = OutputKindForPath(value);
            if (line.capture.container == nullptr) {
                return UsageError("--video: '%s' must end in %s", value, OutputKindChoices().c_str());
            }
            line.capture.videoPath = value;
        } else if (name == "--fps") {
            if (ParseFrameRate(value, &line.capture.rate) != 0) {
                return UsageError("--fps: '%s' is not a frame rate (N or N/D, up to 1000 fps: 60, 25, 30000/1001)",
                                  value);
            }
            timingGiven = true;
            timingOption = "--fps";
        } else if (name == "--seconds") {
            if (ParseCaptureLength(value, &line.capture.length) != 0) {
                return UsageError("--seconds: '%s' is not a length (seconds above 0, up to 21600: 10, 2.5)", value);
            }
            line.capture.lengthGiven = 1;
            timingGiven = true;
            timingOption = "--seconds";
        } else if (name == "--fade") {
            if (ParseFadeLength(value, &line.capture.fade) != 0) {
                return UsageError("--fade: '%s' is not a length (seconds, 0 to 21600: 2, 0.5)", value);
            }
            timingGiven = true;
            timingOption = "--fade";
        } else if (name == "--size") {
            if (ParseCaptureSize(value, &line.capture.width, &line.capture.height) != 0) {
                return UsageError("--size: '%s' is not a frame size (WxH, e.g. 1920x1080 or 1440x1080)", value);
            }
            timingGiven = true;
            timingOption = "--size";
        } else if (name == "--jobs") {
            long jobs = 0;
            if (ParseWhole(value, kMaxCaptureJobs, &jobs) != 0 || jobs < 1) {
                return UsageError("--jobs: '%s' is not a number of drawing processes (1 to %d; 1 draws in this one)",
                                  value, kMaxCaptureJobs);
            }
            line.capture.jobs = static_cast<int>(jobs);
            timingGiven = true;
            timingOption = "--jobs";
        } else if (name == "--start-tick") {
            if (ParseTick(value, &line.capture.startTick) != 0) {
                return UsageError("--start-tick: '%s' is not a tick count (0 to 4294967295 ms)", value);
            }
            timingGiven = true;
            timingOption = "--start-tick";
        }
    }
    if (line.windowed && (fullscreenGiven || modeSwitch)) {
        return UsageError("--windowed cannot be combined with %s", modeSwitch ? "--mode-switch" : "--fullscreen");
    }
    if (line.windowed) line.display.kind = WindowKind::kWindowed;
    if (modeSwitch) line.display.kind = WindowKind::kModeSwitch;
    if (line.capture.directory != nullptr || line.capture.videoPath != nullptr) {
        const std::string problem = CaptureOptionsProblem(line.capture);
        if (!problem.empty()) return UsageError("%s", problem.c_str());
        line.action = CommandAction::kCapture;
    } else if (timingGiven) {
        return UsageError("%s needs --capture DIR or --video FILE", timingOption);
    }
    return line;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: quenmar-intro [--fullscreen | --windowed | --mode-switch] [--window-size WxH]\n"
                 "                     [--scaling sharp|smooth|integer] [--display N] [--no-vsync] [--mute]\n"
                 "       quenmar-intro --capture DIR [--video FILE] [--fps N[/D]] [--seconds S]\n"
                 "                     [--size WxH] [--fade S] [--overwrite] [--jobs N]\n"
                 "       quenmar-intro --video FILE [--fps N[/D]] [--seconds S] [--size WxH] [--fade S]\n"
                 "                     [--jobs N]\n"
                 "       quenmar-intro -h | --help | --version\n"
                 "\n"
                 "The intro of the Quenmar #1 disk magazine.\n"
                 "\n"
                 "  -f, --fullscreen fullscreen on the desktop as it is, the picture scaled to fit\n"
                 "                   (the default)\n"
                 "  -w, --windowed   play in a resizable window (640x480 unless --window-size)\n"
                 "  --window-size WxH  the window's size, e.g. 1280x960\n"
                 "  --mode-switch    the original fullscreen: switch the display to 640x480\n"
                 "  --scaling MODE   sharp (default: crisp pixels, then smoothed to fit),\n"
                 "                   smooth (filtered), integer (whole factors only, black around)\n"
                 "  --display N      the monitor to play on, 0 is the first\n"
                 "  --no-vsync       draw as fast as possible instead of once per refresh\n"
                 "  --mute           open no audio device\n"
                 "  --capture DIR    draw the show offline, without showing it, into\n"
                 "                   DIR/frame-000000.png ... and DIR/audio.wav\n"
                 "  --video FILE     encode it with ffmpeg: .mp4 (H.264 + AAC) or .mkv (lossless)\n"
                 "  --fps N[/D]      frames per second of a capture (default 60; e.g. 30000/1001)\n"
                 "  --seconds S      length of a capture (default: the credits, the transition\n"
                 "                   and one full trip round the shapes, 160 s at 60 fps)\n"
                 "  --size WxH       the captured frames' size (default 640x480): the picture\n"
                 "                   scaled sharp, 4:3 kept, black around; e.g. 1920x1080\n"
                 "  --fade S         fade picture and music out over the last S seconds\n"
                 "                   (default 0; 2 suits video sites)\n"
                 "  --overwrite      replace the frames and WAV of an earlier capture in DIR\n"
                 "  --start-tick MS  the tick count a capture starts at (default 0)\n"
                 "  --jobs N         drawing processes of a capture, 1 to 64 (default: one for\n"
                 "                   every two usable cores, at most 6; 1 draws in this process)\n"
                 "  -h, --help       show this help and exit\n"
                 "  --version        show the version and exit\n"
                 "\n"
                 "Each option may be given once. A value that starts with '-' is taken for an\n"
                 "option: attach it with '=' to mean it (--capture=-frames).\n"
                 "\n"
                 "Keys: Esc or F12 ends the show, Alt+Enter switches between fullscreen and a\n"
                 "window. Ctrl-C stops a capture, keeping what is done.\n");
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "quenmar-intro %s\n", QUENMAR_VERSION); }
