// The command line. With no arguments the program does exactly what the
// compiled-in settings say.
#pragma once

#include <cstdio>

constexpr int kExitUsage = 64;

enum class CommandAction { kRunShow, kHelp, kVersion, kUsageError };

struct CommandLine {
    CommandAction action;
    int windowed;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
void PrintUsage(std::FILE* out);
void PrintVersion(std::FILE* out);
