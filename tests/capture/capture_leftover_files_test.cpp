// What the sweep of a killed capture's leftovers removes beyond the name: only
// a regular file with one link, owned by the user sweeping, whose lock no
// process holds; and a capture's own files hold their lock from the start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "capture/files/output_file.h"
#include "support/capture_files.h"

namespace {

// Named as a capture names its unfinished files, by a process id above any
// kernel's limit: by its pid alone, a leftover.
const std::string kDeadName = std::string(kTemporaryPrefix) + "99999999-0123456789abcdef";

bool Exists(const std::string& path) {
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0;
}

enum class Kind { kLoneFile, kHardLink, kSymlink, kFifo };

struct KindCase {
    const char* what;
    Kind kind;
    bool removed;
};

TEST(CaptureLeftoverFiles, OnlyALoneRegularFileUnderOurNameIsRemovedAndNoLinkIsFollowed) {
    const KindCase cases[] = {
        {"a regular file with one link", Kind::kLoneFile, true},
        {"a hard link to another file", Kind::kHardLink, false},
        {"a symbolic link to another file", Kind::kSymlink, false},
        {"a FIFO", Kind::kFifo, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const std::string path = tmp.path + "/" + kDeadName;
        const std::string other = tmp.path + "/other";
        std::ofstream(other) << "other";
        switch (c.kind) {
            case Kind::kLoneFile: std::ofstream(path) << "half a frame"; break;
            case Kind::kHardLink: ASSERT_EQ(link(other.c_str(), path.c_str()), 0); break;
            case Kind::kSymlink: ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0); break;
            case Kind::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        }
        EXPECT_EQ(RemoveLeftoverFiles(tmp.path), c.removed ? 1 : 0);
        EXPECT_EQ(Exists(path), !c.removed);
        EXPECT_EQ(ReadFileBytes(other), "other") << "what a link leads to is untouched";
    }
}

TEST(CaptureLeftoverFiles, AnotherUsersFileStaysEvenForRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: only root can give a file to another user";
    TempDir tmp;
    const std::string path = tmp.path + "/" + kDeadName;
    std::ofstream(path) << "someone else's";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(RemoveLeftoverFiles(tmp.path), 0);
    EXPECT_TRUE(Exists(path));
}

TEST(CaptureLeftoverFiles, AFileWhoseLockAnotherProcessHoldsStaysWhateverItsPid) {
    TempDir tmp;
    const std::string path = tmp.path + "/" + kDeadName;
    std::ofstream(path) << "in use";
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // As a capture in another PID namespace would: its pid means nothing here.
        close(release[1]);  // its end of the pipe: reading sees the test let go
        const int fd = open(path.c_str(), O_RDWR);
        char byte = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1 || read(release[0], &byte, 1) < 0) _exit(2);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(RemoveLeftoverFiles(tmp.path), 0);
    EXPECT_TRUE(Exists(path));
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(RemoveLeftoverFiles(tmp.path), 1) << "the lock let go, it is a leftover";
    EXPECT_FALSE(Exists(path));
    for (const int fd : {ready[0], ready[1], release[0]}) close(fd);
}

TEST(CaptureLeftoverFiles, NoSweepWhileACaptureIsMakingANamedFileInTheFolder) {
    TempDir tmp;
    const std::string path = tmp.path + "/" + kDeadName;
    std::ofstream(path) << "half a frame";
    // The folder's shared lock, as a capture holds it between making a named
    // file and locking it.
    const int folder = open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_SH), 0);
    const int directoryFd = open(tmp.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directoryFd, 0);
    EXPECT_EQ(RemoveLeftoverFilesAt(directoryFd), 0);
    EXPECT_TRUE(Exists(path));
    close(folder);
    EXPECT_EQ(RemoveLeftoverFilesAt(directoryFd), 1);
    EXPECT_FALSE(Exists(path));
    close(directoryFd);
}

enum class Made { kOutput, kScratch };

struct MadeCase {
    const char* what;
    Made made;
};

TEST(CaptureLeftoverFiles, ACapturesFilesAreLockedFromTheirCreation) {
    const MadeCase cases[] = {{"an output file", Made::kOutput}, {"a scratch file", Made::kScratch}};
    for (const MadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        OutputFile file;
        ASSERT_EQ(c.made == Made::kOutput ? CreateOutputFile(&file, tmp.path + "/audio.wav")
                                          : CreateScratchFile(&file, tmp.path),
                  0);
        // The same file opened anew, as a sweep would reach it by a name.
        const int other = open(DescriptorPath(file.fd).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
        close(other);
        DiscardOutputFile(&file);
    }
}

}  // namespace
