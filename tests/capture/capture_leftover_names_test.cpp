// The sweep of a killed capture's leftovers takes a name only in the exact
// form a capture gives its unfinished files: ".quenmar-capture-", a process id
// in plain decimal, "-" and 16 lowercase hex digits. Anything that merely
// starts like one is someone else's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "capture/files/output_file.h"
#include "support/capture_files.h"

namespace {

struct NameCase {
    const char* afterPrefix;  // what follows kTemporaryPrefix
    bool removed;
};

TEST(CaptureLeftoverNames, OnlyTheExactFormOfADeadCapturesNameIsRemoved) {
    // 99999999 and 2^31-1 are above any kernel's process id limit: no process has them.
    const NameCase cases[] = {
        {"99999999-0123456789abcdef", true},
        {"2147483647-fedcba9876543210", true},
        {"99999999-0123456789abcdef.png", false},
        {"99999999-0123456789abcdef0", false},
        {"99999999-0123456789abcde", false},
        {"99999999-0123456789ABCDEF", false},
        {"99999999-0123456789abcdeg", false},
        {"99999999-x", false},
        {"99999999-", false},
        {"99999999", false},
        {"", false},
        {"+99999999-0123456789abcdef", false},
        {" 99999999-0123456789abcdef", false},
        {"0099999999-0123456789abcdef", false},
        {"0-0123456789abcdef", false},
        {"-1-0123456789abcdef", false},
        {"2147483648-0123456789abcdef", false},  // 2^31: a negative pid_t
        {"2147483649-0123456789abcdef", false},
        {"-0123456789abcdef", false},
    };
    for (const NameCase& c : cases) {
        const std::string name = std::string(kTemporaryPrefix) + c.afterPrefix;
        SCOPED_TRACE("\"" + name + "\"");
        TempDir tmp;
        std::ofstream(tmp.path + "/" + name) << "not ours to judge";
        EXPECT_EQ(RemoveLeftoverFiles(tmp.path), c.removed ? 1 : 0);
        EXPECT_EQ(ListDirectory(tmp.path), c.removed ? std::vector<std::string>{} : std::vector<std::string>{name});
    }
}

}  // namespace
