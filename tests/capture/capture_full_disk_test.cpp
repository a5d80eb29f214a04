// A capture onto a full disk: exit 73 naming the cause, whether the PNGs, the
// video or both fill it, and the frames left are always a complete prefix.
// The disk is a small tmpfs mounted in a mount namespace of the test's own,
// which needs root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/capture_files.h"

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes one single-quoted word for sh. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct FullDiskCase {
    const char* what;
    const char* size;                // of the tmpfs
    std::vector<std::string> args;   // "@" stands for the full disk's folder
    // Empty where either output may fill the disk first: the message then only has to name a path
    // that begins with the disk's folder.
    const char* named;               // the file the message names, under the disk
};

TEST(CaptureFullDisk, ExitsWith73NamingTheCauseAndLeavesACompletePrefix) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: a full disk is a small tmpfs in a mount namespace";
    int code = -1;
    RunAndRead({"sh", "-c", "command -v unshare && command -v ffmpeg"}, &code);
    if (code != 0) GTEST_SKIP() << "needs unshare and ffmpeg";
    const FullDiskCase cases[] = {
        {"PNG frames", "4m", {"--capture", "@/frames", "--fps", "10", "--seconds", "10"}, "/frames/frame-"},
        {".mkv", "1m", {"--video", "@/show.mkv", "--fps", "10", "--seconds", "10"}, "/show.mkv"},
        {".mp4", "512k", {"--video", "@/show.mp4", "--fps", "10", "--seconds", "40"}, "/show.mp4"},
        {"PNG frames and .mkv", "4m", {"--capture", "@/frames", "--video", "@/show.mkv", "--fps", "10", "--seconds", "10"},
         ""},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const std::string disk = tmp.path + "/disk";
        const std::string scratch = tmp.path + "/scratch";
        ASSERT_EQ(RunAndRead({"mkdir", disk, scratch}).size(), 0u);
        // A failed mount leaves the shell with 99, which the check of code catches before any
        // result is read. TMPDIR lies outside the tmpfs, so temporary files take none of its
        // space.
        std::string command = "mount -t tmpfs -o size=" + std::string(c.size) + " tmpfs " + Quoted(disk) + " || exit 99; " +
                              "TMPDIR=" + Quoted(scratch) + " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout -s KILL 120 " +
                              Quoted(QUENMAR_BINARY);
        for (std::string arg : c.args) {
            if (arg[0] == '@') arg = disk + arg.substr(1);
            command.append(" ").append(Quoted(arg));
        }
        // The disk is listed by the same shell because its mount is not visible outside the
        // namespace. The results go beside the disk, where there is room and they outlast it. The
        // program's own status is kept in rc; the closing true lets the shell exit 0 even when
        // there is no frames folder to list.
        command += " 2>" + Quoted(tmp.path + "/stderr") + "; echo $? >" + Quoted(tmp.path + "/rc") + "; ls -A " +
                   Quoted(disk) + " >" + Quoted(tmp.path + "/disk-list") + "; ls -A " + Quoted(disk + "/frames") + " >" +
                   Quoted(tmp.path + "/frame-list") + " 2>/dev/null; true";
        // Private propagation keeps the mount from reaching the namespace the test runs in.
        RunAndRead({"unshare", "-m", "--propagation", "private", "sh", "-c", command}, &code);
        ASSERT_EQ(code, 0);
        const std::string errorText = ReadFile(tmp.path + "/stderr");
        ASSERT_EQ(ReadFile(tmp.path + "/rc"), "73\n") << errorText;
        EXPECT_NE(errorText.find("quenmar-intro: cannot write " + disk + c.named), std::string::npos) << errorText;
        EXPECT_NE(errorText.find(": No space left on device\n"), std::string::npos) << errorText;
        EXPECT_EQ(ReadFile(tmp.path + "/disk-list").find("show."), std::string::npos) << "no video is left";
        EXPECT_EQ(ReadFile(tmp.path + "/disk-list").find(".quenmar-capture-"), std::string::npos);
        EXPECT_TRUE(ListDirectory(scratch).empty()) << "no temporary WAV is left";
        // frame-000000.png .. frame-(n-1).png and nothing else.
        std::istringstream frames(ReadFile(tmp.path + "/frame-list"));
        std::string name;
        int expected = 0;
        // The list is sorted and the numbers are zero-padded, so line n must be frame n: after
        // frame-000000.png, a frame-000002.png fails against the expected frame-000001.png. An
        // empty list passes, as a prefix of no frames.
        while (std::getline(frames, name)) {
            EXPECT_EQ(name, FramePathIn("", expected).substr(1)) << "not a complete prefix";
            ++expected;
        }
    }
}

}  // namespace
