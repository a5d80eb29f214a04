/*
 * Scans version and extension text in place, calling neither GL nor the allocator, so it needs no
 * current context.
 */
#include "base/gl_features.h"

#include <cstring>

namespace {

// The digits at `*text`, moving past them; -1 when there are none.
int ReadNumber(const char** text) {
    int value = -1;
    for (; **text >= '0' && **text <= '9'; ++*text) {
        value = (value < 0 ? 0 : value * 10) + (**text - '0');
        // Tested after each digit, so the multiplication cannot overflow: "12345" gives -1 at its
        // fifth digit.
        if (value > 9999) return -1;
    }
    return value;
}

}  // namespace

int GlVersionAtLeast(const char* version, int major, int minor) {
    if (version == nullptr) return 0;
    const char* at = version;
    const int hasMajor = ReadNumber(&at);
    if (hasMajor < 0 || *at != '.') return 0;
    ++at;
    const int hasMinor = ReadNumber(&at);
    if (hasMinor < 0) return 0;
    return hasMajor > major || (hasMajor == major && hasMinor >= minor) ? 1 : 0;
}

int GlHasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr || name[0] == '\0') return 0;
    const size_t length = std::strlen(name);
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        // A name counts only between spaces or string ends, and at[-1] is read only past the first
        // character. Looking for "GL_a" in "GL_ab GL_a", the first hit fails on 'b' and the second
        // matches.
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return 1;
    }
    return 0;
}

int GlIsEmbedded(const char* version) {
    return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0 ? 1 : 0;
}
