// The command line. With no arguments the program does exactly what the
// compiled-in settings say; --capture and --video draw the show offline instead.
// The options are the rows of command_options.h.
#pragma once

#include <cstdio>

#include "capture/capture_options.h"
#include "platform/display_options.h"

constexpr int kExitUsage = 64;

enum class CommandAction { kRunShow, kHelp, kVersion, kUsageError, kCapture };

struct CommandLine {
    CommandAction action;
    int windowed;            // --windowed: a window instead of fullscreen
    DisplayOptions display;  // for kRunShow: the kind of fullscreen, scaling, monitor, pacing
    int mute;                // --mute: no audio device is opened
    CaptureOptions capture;  // for kCapture
};

// Bad input is explained in one line on standard error and gives kUsageError.
CommandLine ParseCommandLine(int argc, const char* const* argv);
void PrintUsage(std::FILE* out);
void PrintVersion(std::FILE* out);
