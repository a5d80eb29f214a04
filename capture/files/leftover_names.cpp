/*
 * Checks a file name against the temporary-name form from left to right, giving up with 0 at the
 * first character that does not fit.
 */
#include "capture/files/leftover_names.h"

#include <cstring>

#include "capture/files/output_file.h"

namespace {

constexpr long kLargestPid = 2147483647;  // 2^31-1: what no pid_t wraps
constexpr int kRandomDigits = 16;         // 8 random bytes in hex

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

long TemporaryNamePid(const char* name) {
    const size_t prefixLength = std::strlen(kTemporaryPrefix);
    if (name == nullptr || std::strncmp(name, kTemporaryPrefix, prefixLength) != 0) return 0;
    const char* p = name + prefixLength;
    if (*p < '1' || *p > '9') return 0;
    long pid = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Tested before multiplying, so pid cannot overflow: at 214748364 a further 7 passes,
        // giving 2147483647, while an 8 is refused.
        if (pid > (kLargestPid - (*p - '0')) / 10) return 0;
        pid = pid * 10 + (*p - '0');
    }
    if (*p++ != '-') return 0;
    for (int i = 0; i < kRandomDigits; ++i, ++p) {
        if (!IsLowerHex(*p)) return 0;
    }
    return *p == '\0' ? pid : 0;
}
