#include "app/command_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "capture/video/output_kinds.h"

namespace {

// Control characters (a newline, an escape sequence) in an argument must not
// reach the terminal as they are: they are written \n, \t, \r or \xNN.
std::string Escaped(const char* text) {
    // Printable text comes back unchanged; an escape byte (27) becomes the four characters \x1b.
    std::string shown;
    for (const char* p = text; *p != '\0'; ++p) {
        // Unsigned, because plain char may be signed: the bytes of a UTF-8 letter would then be
        // negative, pass the c < 0x20 test and be shown as hex instead of as typed.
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

// Returns a CommandLine so that a caller can report and leave in one return statement. The
// attribute lets the compiler check each call's arguments against its format string.
__attribute__((format(printf, 1, 2))) CommandLine UsageError(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut at 1023 characters and still terminated, so an argument of any length is
    // acceptable here.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // Escaping comes after formatting, so it covers every argument inserted into the message,
    // whichever caller supplied it.
    std::fprintf(stderr, "quenmar-intro: %s (quenmar-intro --help lists the options)\n", Escaped(message).c_str());
    // Starts from zeros, not from what was parsed so far: a caller may rely on nothing but the
    // action.
    CommandLine line = {};
    line.action = CommandAction::kUsageError;
    return line;
}

// How one argument compares with one option name. The value pointer is set for kGiven and
// kLooksLikeOption, and null for the other two.
enum class ValueOutcome { kNotThisOption, kGiven, kMissing, kLooksLikeOption };

// "--name value" or "--name=value". A separate value that starts with '-' is
// taken for the next option, not for this one's value (--capture --windowed
// must not capture into a folder named --windowed): it can still be given
// attached, --capture=-dir.
ValueOutcome OptionValue(const char* name, int argc, const char* const* argv, int* i, const char** value) {
    const char* arg = argv[*i];
    const size_t length = std::strlen(name);
    *value = nullptr;
    // Matching the first length characters is only a start: what follows the name decides. For
    // --size, "--size=640x480" has '=' there, "--size" has the end of the string, and "--sizes"
    // has an 's' and is not this option.
    if (std::strncmp(arg, name, length) != 0) return ValueOutcome::kNotThisOption;
    if (arg[length] == '=') {
        *value = arg + length + 1;
        // *i stays put, as the value is in the same argument. The value may be empty ("--fps="),
        // which the caller has to refuse.
        return ValueOutcome::kGiven;
    }
    if (arg[length] != '\0') return ValueOutcome::kNotThisOption;
    if (*i + 1 >= argc) return ValueOutcome::kMissing;
    const char* next = argv[*i + 1];
    // A lone "-" is let through as a value; only a dash with something after it counts as an
    // option.
    if (next[0] == '-' && next[1] != '\0') {
        *value = next;
        // The suspect text is handed back for the message, and *i is not advanced.
        return ValueOutcome::kLooksLikeOption;
    }
    *i += 1;
    *value = next;
    // *i now stands on the value, so the caller's loop increment steps over it and does not read
    // it as an option.
    return ValueOutcome::kGiven;
}

// Every option may be given once: a second one is refused rather than one of
// the two silently winning. Its two spellings count as one option.
struct GivenOptions {
    const CommandOption* rows[32];  // in the order given; more than the table has
    int count;
};

bool Given(const GivenOptions& given, const char* name) {
    for (int k = 0; k < given.count; ++k) {
        if (std::strcmp(given.rows[k]->name, name) == 0) return true;
    }
    return false;
}

bool SpelledBy(const CommandOption& option, const char* arg) {
    return std::strcmp(arg, option.name) == 0 || (option.shortName != nullptr && std::strcmp(arg, option.shortName) == 0);
}

// How the usage writes an option with its value: "--size WxH".
std::string Spelling(const CommandOption& option) {
    std::string text = option.name;
    if (option.valueText != nullptr) text += std::string(" ") + option.valueText;
    return text;
}

// The options that ask for any of these runs: "--capture DIR or --video FILE".
std::string RunsAskedBy(unsigned runs) {
    std::string text;
    for (const CommandOption& option : CommandOptionTable()) {
        if ((option.starts & runs) == 0) continue;
        if (!text.empty()) text += " or ";
        text += Spelling(option);
    }
    return text;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line = {CommandAction::kRunShow, 0, kDefaultDisplayOptions, 0, DefaultCaptureOptions()};
    GivenOptions given = {};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const CommandOption* option = nullptr;
        const char* value = nullptr;
        for (const CommandOption& row : CommandOptionTable()) {
            if (row.valueText == nullptr) {
                if (!SpelledBy(row, arg)) continue;
                option = &row;
                break;
            }
            const ValueOutcome outcome = OptionValue(row.name, argc, argv, &i, &value);
            if (outcome == ValueOutcome::kNotThisOption) continue;
            if (outcome == ValueOutcome::kMissing) {
                return UsageError("%s is missing its value (%s)", row.name, row.valueWhat);
            }
            if (outcome == ValueOutcome::kLooksLikeOption) {
                return UsageError("%s is missing its value (%s): '%s' looks like an option; to mean it as the value "
                                  "write %s=%s",
                                  row.name, row.valueWhat, value, row.name, value);
            }
            option = &row;
            break;
        }
        if (option == nullptr) return UsageError("unknown option '%s'", arg);
        if (option->action != CommandAction::kRunShow) {
            line.action = option->action;
            return line;
        }
        if (Given(given, option->name)) {
            // A flag is named as it was typed the second time, a value option by its name.
            return UsageError("%s is given twice (each option may be given once)",
                              option->valueText != nullptr ? option->name : arg);
        }
        if (given.count < 32) given.rows[given.count++] = option;
        std::string why;
        if (option->read(value, &line, &why) != 0) {
            if (why.empty()) why = std::string(option->name) + ": '" + value + "' " + option->refusal;
            return UsageError("%s", why.c_str());
        }
    }
    // --mode-switch -f is the mode switch, but a window is neither.
    if (Given(given, "--windowed") && (Given(given, "--mode-switch") || Given(given, "--fullscreen"))) {
        return UsageError("--windowed cannot be combined with %s",
                          Given(given, "--mode-switch") ? "--mode-switch" : "--fullscreen");
    }
    unsigned run = 0;
    const char* startedBy = nullptr;
    for (int k = 0; k < given.count; ++k) {
        if (given.rows[k]->starts == 0) continue;
        run |= given.rows[k]->starts;
        if (startedBy == nullptr) startedBy = given.rows[k]->name;
    }
    if (run == 0) run = kShowRun;
    // The last option given that does not belong to this run is named.
    for (int k = given.count - 1; k >= 0; --k) {
        const CommandOption& option = *given.rows[k];
        if ((option.runs & run) != 0) continue;
        if (run != kShowRun && (option.runs & kShowRun) != 0) {
            return UsageError("%s cannot be combined with %s: a capture draws offline, with no window and no sound",
                              option.name, startedBy);
        }
        return UsageError("%s needs %s", option.name, RunsAskedBy(option.runs).c_str());
    }
    if (run != kShowRun) {
        const std::string problem = CaptureOptionsProblem(line.capture);
        if (!problem.empty()) return UsageError("%s", problem.c_str());
        line.action = CommandAction::kCapture;
    }
    return line;
}

namespace {

// The synopsis keeps within this many columns, the option lines within 80.
constexpr size_t kSynopsisWidth = 88;
constexpr size_t kHelpColumn = 19;  // where an option's help starts

// One way of running the program, its words wrapped under the first.
void AddSynopsis(std::string* text, const char* lead, const std::vector<std::string>& words) {
    std::string current = lead;
    const size_t indent = current.size();
    for (const std::string& word : words) {
        if (current.size() > indent && current.size() + 1 + word.size() > kSynopsisWidth) {
            *text += current + "\n";
            current = std::string(indent, ' ') + word;
            continue;
        }
        if (current.size() > indent) current += ' ';
        current += word;
    }
    *text += current + "\n";
}

// The show's options, or those of a capture started by `start`, each in brackets;
// the alternatives of one choice together.
std::vector<std::string> RunWords(unsigned run, const CommandOption* start) {
    std::vector<std::string> words;
    if (start != nullptr) words.push_back(Spelling(*start));
    std::vector<int> choices;
    for (const CommandOption& option : CommandOptionTable()) {
        if ((option.runs & run) == 0 || &option == start || option.action != CommandAction::kRunShow) continue;
        if (option.choice == 0) {
            // Appended rather than "[" + ...: GCC 12's -Wrestrict misreads that in a Release build.
            std::string word = "[";
            word += Spelling(option);
            word += "]";
            words.push_back(word);
            continue;
        }
        if (std::find(choices.begin(), choices.end(), option.choice) != choices.end()) continue;
        choices.push_back(option.choice);
        std::string group;
        for (const CommandOption& other : CommandOptionTable()) {
            if (other.choice != option.choice || (other.runs & run) == 0) continue;
            group += group.empty() ? "[" : " | ";
            group += Spelling(other);
        }
        words.push_back(group + "]");
    }
    return words;
}

std::string Synopsis() {
    std::string text;
    AddSynopsis(&text, "Usage: quenmar-intro ", RunWords(kShowRun, nullptr));
    for (const CommandOption& option : CommandOptionTable()) {
        if (option.starts != 0) AddSynopsis(&text, "       quenmar-intro ", RunWords(option.starts, &option));
    }
    std::vector<std::string> actions;
    for (const CommandOption& option : CommandOptionTable()) {
        if (option.action == CommandAction::kRunShow) continue;
        if (!actions.empty()) actions.push_back("|");
        if (option.shortName != nullptr) {
            actions.push_back(option.shortName);
            actions.push_back("|");
        }
        actions.push_back(option.name);
    }
    AddSynopsis(&text, "       quenmar-intro ", actions);
    return text;
}

std::string OptionLines() {
    std::string text;
    for (const CommandOption& option : CommandOptionTable()) {
        std::string label = "  ";
        if (option.shortName != nullptr) label += std::string(option.shortName) + ", ";
        label += Spelling(option);
        label += label.size() < kHelpColumn ? std::string(kHelpColumn - label.size(), ' ') : "  ";
        text += label + option.help[0] + "\n";
        if (option.help[1] != nullptr) text += std::string(kHelpColumn, ' ') + option.help[1] + "\n";
    }
    return text;
}

}  // namespace

void PrintUsage(std::FILE* out) {
    const std::string text = Synopsis() +
                             "\n"
                             "The intro of the Quenmar #1 disk magazine.\n"
                             "\n" +
                             OptionLines() +
                             "\n"
                             "Each option may be given once. A value that starts with '-' is taken for an\n"
                             "option: attach it with '=' to mean it (--capture=-frames).\n"
                             "\n"
                             "Keys: Esc or F12 ends the show, Alt+Enter switches between fullscreen and a\n"
                             "window. Ctrl-C stops a capture, keeping what is done.\n";
    std::fputs(text.c_str(), out);
}

// QUENMAR_VERSION has to be a C string, as %s expects one.
void PrintVersion(std::FILE* out) { std::fprintf(out, "quenmar-intro %s\n", QUENMAR_VERSION); }
