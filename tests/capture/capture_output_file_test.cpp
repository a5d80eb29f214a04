// A capture's output file takes its final name only when complete, only over
// a regular file or nothing, and leaves nothing behind when discarded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "capture/files/output_file.h"
#include "support/capture_files.h"

namespace {

// Runs output files through their life in a real temporary folder: create, write through the
// descriptor, then commit to the final name or discard. The checks look both at file contents and
// at the exact list of names in the folder, so a stray temporary file fails a test even when the
// contents are right. ReadFile returns an empty string for a missing file as well as for an empty
// one, so the listing is what tells those two apart. The last test covers the sweep of files left
// by dead processes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One write must take the whole text; a short write counts as a failure. A failed ASSERT returns
// from this helper only, so the calling test runs on, though it is marked as failed.
void WriteAll(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

enum class Before { kNothing, kRegularFile, kLink, kFifo, kFolder };

// An error here means the refusal comes at creation, before any bytes are written, and not at the
// commit.
struct CommitCase {
    const char* what;
    Before before;
    int createError;  // what CreateOutputFile says
};

TEST(CaptureOutputFile, TakesItsNameOnlyOverARegularFileOrNothing) {
    const CommitCase cases[] = {
        {"nothing there", Before::kNothing, 0},
        {"an older file", Before::kRegularFile, 0},
        {"a link", Before::kLink, kErrorNotRegularFile},
        {"a FIFO", Before::kFifo, kErrorNotRegularFile},
        {"a folder", Before::kFolder, EISDIR},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because the listings below are compared whole.
        TempDir tmp;
        const std::string path = tmp.path + "/out.png";
        const std::string other = tmp.path + "/other";
        // This is the link's target. Opening out.png through the link for writing could empty it,
        // so its contents are read again after the creation.
        std::ofstream(other) << "other";
        switch (c.before) {
            case Before::kNothing: break;
            case Before::kRegularFile: std::ofstream(path) << "older"; break;
            case Before::kLink: ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0); break;
            case Before::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
            case Before::kFolder: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
        }
        OutputFile file;
        ASSERT_EQ(CreateOutputFile(&file, path), c.createError);
        EXPECT_EQ(ReadFile(other), "other");
        if (c.createError != 0) {
            // A refusal leaves no descriptor to close, and the listing shows that what stood at
            // the name is still there with no temporary file beside it.
            EXPECT_EQ(file.fd, -1);
            EXPECT_EQ(ListDirectory(tmp.path), (std::vector<std::string>{"other", "out.png"}));
            continue;
        }
        WriteAll(file.fd, "new bytes");
        // Until committed the final name shows what was there before.
        EXPECT_EQ(ReadFile(path), c.before == Before::kRegularFile ? "older" : "");
        ASSERT_EQ(CommitOutputFile(&file), 0);
        EXPECT_EQ(ReadFile(path), "new bytes");
        EXPECT_EQ(ListDirectory(tmp.path), (std::vector<std::string>{"other", "out.png"})) << "no temporary name left";
    }
}

TEST(CaptureOutputFile, ALinkPlantedAfterCreationIsNotReplacedOrFollowed) {
    TempDir tmp;
    const std::string path = tmp.path + "/audio.wav";
    const std::string victim = tmp.path + "/victim";
    std::ofstream(victim) << "victim";
    OutputFile file;
    ASSERT_EQ(CreateOutputFile(&file, path), 0);
    WriteAll(file.fd, "sound");
    // The link appears between creation and commit, when the check made at creation has already
    // passed. The commit has to look at the final name again, or it would replace the link.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    EXPECT_EQ(CommitOutputFile(&file), kErrorNotRegularFile);
    EXPECT_EQ(ReadFile(victim), "victim");
    // readlink adds no terminator, so one zeroed byte is kept back. It fails with -1 on anything
    // but a link, so a positive length proves the link was not replaced.
    char target[256] = {};
    EXPECT_GT(readlink(path.c_str(), target, sizeof target - 1), 0) << "the link is still there";
    // No discard is called here: the failed commit itself must have cleared away the unfinished
    // file.
    EXPECT_EQ(ListDirectory(tmp.path), (std::vector<std::string>{"audio.wav", "victim"}));
}

TEST(CaptureOutputFile, DiscardedAndScratchFilesLeaveNothing) {
    TempDir tmp;
    OutputFile file;
    ASSERT_EQ(CreateOutputFile(&file, tmp.path + "/show.mkv"), 0);
    WriteAll(file.fd, "video");
    DiscardOutputFile(&file);
    EXPECT_TRUE(ListDirectory(tmp.path).empty());

    OutputFile scratch;
    ASSERT_EQ(CreateScratchFile(&scratch, tmp.path), 0);
    WriteAll(scratch.fd, "sound");
    EXPECT_TRUE(ListDirectory(tmp.path).empty()) << "a scratch file has no name";
    // Another process reaches it through the descriptor.
    EXPECT_EQ(ReadFile(DescriptorPath(scratch.fd)), "sound");
    // The discard comes last because a file without a name can be reached only while a descriptor
    // holds it open.
    DiscardOutputFile(&scratch);
}

TEST(CaptureOutputFile, LeftoversOfADeadCaptureGoThoseOfALiveOneStay) {
    TempDir tmp;
    // A process id that is surely not running: above the kernel's limit.
    const std::string dead = tmp.path + "/" + kTemporaryPrefix + "99999999-0123456789abcdef";
    // The test's own process id is certain to be running. The hex digits match the dead name's, so
    // the process id alone decides between the two.
    const std::string live = tmp.path + "/" + kTemporaryPrefix + std::to_string(getpid()) + "-0123456789abcdef";
    // The name has the exact form and a dead process id, so only being a folder can save it from
    // the sweep.
    const std::string deadFolder = tmp.path + "/" + kTemporaryPrefix + "99999998-0123456789abcdef";
    const std::string unrelated = tmp.path + "/frame-000000.png";
    std::ofstream(dead) << "x";
    std::ofstream(live) << "x";
    std::ofstream(unrelated) << "x";
    ASSERT_EQ(mkdir(deadFolder.c_str(), 0700), 0);
    EXPECT_EQ(RemoveLeftoverFiles(tmp.path), 1);
    // lstat looks at the name itself and fails once it is gone, so nonzero means removed and 0
    // means kept.
    struct stat info = {};
    EXPECT_NE(lstat(dead.c_str(), &info), 0);
    EXPECT_EQ(lstat(live.c_str(), &info), 0);
    EXPECT_EQ(lstat(unrelated.c_str(), &info), 0);
    EXPECT_EQ(lstat(deadFolder.c_str(), &info), 0) << "only regular files are removed";
}

}  // namespace
