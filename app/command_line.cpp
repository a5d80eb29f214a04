#include "app/command_line.h"

#include <cstring>

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line = {CommandAction::kRunShow, 0};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--windowed") == 0) {
            line.windowed = 1;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            line.action = CommandAction::kHelp;
            return line;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.action = CommandAction::kVersion;
            return line;
        } else {
            std::fprintf(stderr, "quenmar-intro: unknown option '%s'\n", arg);
            line.action = CommandAction::kUsageError;
            return line;
        }
    }
    return line;
}

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: quenmar-intro [--windowed]\n"
                 "       quenmar-intro --help | --version\n"
                 "\n"
                 "The intro of the Quenmar #1 disk magazine.\n"
                 "\n"
                 "  --windowed   play in a 640x480 window instead of fullscreen\n"
                 "  --help       show this help and exit\n"
                 "  --version    show the version and exit\n"
                 "\n"
                 "Keys: Esc or F12 ends the show.\n");
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "quenmar-intro %s\n", QUENMAR_VERSION); }
