// Every option of the command line, one row each: how it is spelled, what it
// reads its value into, which runs of the program take it, and what --help
// says of it. ParseCommandLine reads by these rows and PrintUsage writes them.
#pragma once

#include <span>
#include <string>

#include "app/command_line.h"

// The runs an option belongs to. One capture may make both a folder of frames
// and a video.
enum OptionRun : unsigned {
    kShowRun = 1,     // the show on screen
    kCaptureRun = 2,  // --capture DIR
    kVideoRun = 4,    // --video FILE
};

// Every member has its default, so that a row names only what it has.
struct CommandOption {
    const char* name = nullptr;       // "--windowed"
    const char* shortName = nullptr;  // "-w"; null: none
    const char* valueText = nullptr;  // the value as the usage writes it, "WxH"; null: a flag
    const char* valueWhat = nullptr;  // for "is missing its value (a size, WxH)"
    unsigned runs = 0;                // the OptionRuns it may be given in
    unsigned starts = 0;              // the OptionRun it asks for (--capture, --video); 0 for the rest
    CommandAction action = CommandAction::kRunShow;  // kHelp, kVersion: reading ends at it
    int choice = 0;                   // the synopsis writes the rows of one nonzero choice as [a | b]
    // Reads the value (null for a flag) into its place in the line: 0, or 1
    // for a refused value, with `why` set or left to `refusal`.
    int (*read)(const char* value, CommandLine* line, std::string* why) = nullptr;
    const char* refusal = nullptr;    // follows "NAME: 'VALUE' " when the value is refused
    const char* help[2] = {};         // --help's lines; the second may be null
};

std::span<const CommandOption> CommandOptionTable();
