// Where this program's file is, and where a program on PATH is.
#include "platform/platform.h"

#include <cstdlib>

#include "platform/win32/handles_and_text.h"

namespace {

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_DEVICE);
}

}  // namespace

// Windows names the program's own file (GetModuleFileNameW) whenever asked.
void NoteProgramPath(const char*) {}

std::string ProgramPath() {
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), 32768);
    return length > 0 && length < 32768 ? Utf8(program.data(), length) : "";
}

std::string FindProgramOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const std::string dirs = path;
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(';', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        // A folder may be written in quotes in PATH.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (!dir.empty()) {
            const char last = dir.back();
            const std::string candidate = dir + (last == '\\' || last == '/' ? "" : "\\") + name + ".exe";
            if (IsRegularFile(candidate)) return candidate;
        }
        begin = end + 1;
    }
    return "";
}
