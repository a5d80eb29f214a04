// What a capture does in its frame folder before drawing (sweeping a killed
// capture's leftovers, refusing or clearing an earlier capture) happens in the
// folder it opened, even when the path it was given names a link to another
// folder by then.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "capture/earlier_capture.h"
#include "capture/files/folder_files.h"
#include "capture/files/output_file.h"
#include "support/capture_files.h"

namespace {

using Files = std::map<std::string, std::string>;

void Plant(const std::string& dir, const Files& files) {
    for (const auto& [name, bytes] : files) std::ofstream(dir + "/" + name) << bytes;
}

// The files in the folder and what they hold.
Files Contents(const std::string& dir) {
    Files files;
    for (const std::string& name : ListDirectory(dir)) files[name] = ReadFileBytes(dir + "/" + name);
    return files;
}

// The folder opened at `named`, after which `named` becomes a link to `other`
// (RENAME_EXCHANGE) and the folder opened is found at the returned path.
struct SwappedFolder {
    TempDir parent;
    std::string named;
    std::string opened;  // where the folder opened is after the swap
    int fd = -1;
    SwappedFolder(const Files& inside, const std::string& other)
        : named(parent.path + "/d"), opened(parent.path + "/l") {
        EXPECT_EQ(mkdir(named.c_str(), 0700), 0);
        Plant(named, inside);
        EXPECT_EQ(OpenFolder(named, &fd), 0);
        EXPECT_EQ(symlink(other.c_str(), opened.c_str()), 0);
        EXPECT_EQ(syscall(SYS_renameat2, AT_FDCWD, named.c_str(), AT_FDCWD, opened.c_str(), 2 /* RENAME_EXCHANGE */), 0)
            << std::strerror(errno);
    }
    ~SwappedFolder() { CloseFolder(fd); }
};

const Files kEarlierCapture = {
    {"audio.wav", "the earlier capture's sound"},
    {"frame-000000.png", "the earlier capture's first frame"},
    {"frame-000001.png", "the earlier capture's second frame"},
};
const Files kNotes = {{"notes.txt", "notes"}};

Files With(Files files, const Files& more) {
    files.insert(more.begin(), more.end());
    return files;
}

struct ClearCase {
    const char* what;
    int overwrite;
    Files inOpened;  // before
    Files inOther;
    int exitCode;
    Files openedLeft;
};

TEST(CaptureHeldFolder, AnEarlierCaptureIsLookedForAndClearedOnlyInTheFolderOpened) {
    const Files othersCapture = {{"audio.wav", "another folder's sound"}, {"frame-000000.png", "another folder's frame"}};
    const ClearCase cases[] = {
        {"--overwrite clears the opened folder's capture", 1, With(kEarlierCapture, kNotes), With(othersCapture, kNotes),
         0, kNotes},
        {"--overwrite with nothing to clear in the opened folder", 1, kNotes, With(othersCapture, kNotes), 0, kNotes},
        {"refused for the opened folder's capture", 0, With(kEarlierCapture, kNotes), kNotes, 73,
         With(kEarlierCapture, kNotes)},
        {"not refused for another folder's capture", 0, kNotes, With(othersCapture, kNotes), 0, kNotes},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir other;
        Plant(other.path, c.inOther);
        SwappedFolder folder(c.inOpened, other.path);
        EXPECT_EQ(ClearEarlierCapture(folder.fd, folder.named, c.overwrite), c.exitCode);
        EXPECT_EQ(Contents(folder.opened), c.openedLeft);
        EXPECT_EQ(Contents(other.path), c.inOther) << "the other folder was changed";
    }
}

TEST(CaptureHeldFolder, LeftoversOfAKilledCaptureGoOnlyFromTheFolderOpened) {
    // A process id that is surely not running: above the kernel's limit.
    const std::string leftover = std::string(kTemporaryPrefix) + "99999999-0123456789abcdef";
    TempDir other;
    Plant(other.path, {{leftover, "another folder's file"}});
    SwappedFolder folder({{leftover, "a killed capture's file"}}, other.path);
    EXPECT_EQ(RemoveLeftoverFilesAt(folder.fd), 1);
    EXPECT_TRUE(ListDirectory(folder.opened).empty());
    EXPECT_EQ(Contents(other.path), (Files{{leftover, "another folder's file"}})) << "the other folder was changed";
}

}  // namespace
