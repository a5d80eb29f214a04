// Where this program's file is, and where a program on PATH is.
#include "platform/platform.h"

#include <limits.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string programPath;  // absolute, or "" when unknown

bool IsExecutableFile(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

void NoteProgramPath(const char* argv0) {
    programPath.clear();
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0 && path[0] == '/') {
        path[length] = '\0';
        programPath = path;
        return;
    }
    // No /proc: the name the program was started by, before anything
    // changes the working folder. One without a slash was found on PATH by
    // whoever started it, and is not looked up again here.
    const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    for (const char* name : {started, argv0}) {
        if (name == nullptr || std::strchr(name, '/') == nullptr) continue;
        if (realpath(name, path) != nullptr) {
            programPath = path;
            return;
        }
    }
}

std::string ProgramPath() { return programPath; }

std::string FindProgramOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    std::string dirs = path;
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        begin = end + 1;
    }
    return "";
}
