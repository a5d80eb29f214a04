// Where /proc is hidden (a sandbox, a container), frames and the WAV are
// still captured, drawing processes included, and a video is refused in one
// line: ffmpeg reaches the capture's files through /proc/self/fd.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/capture_files.h"

namespace {

// The program's standard error and exit code, run where /proc is an empty
// folder (a mount namespace of its own).
std::string RunWithoutProc(const std::string& args, int* code) {
    return RunAndRead({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                       "mount -t tmpfs none /proc && exec " + std::string(QUENMAR_BINARY) + " " + args + " 2>&1"},
                      code);
}

TEST(CaptureWithoutProc, FramesAreCapturedAndAVideoIsRefusedInOneLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers read their options and the program's threads from /proc";
#endif
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
    TempDir tmp;
    int code = -1;
    std::string said = RunWithoutProc("--capture " + tmp.path + "/frames --fps 25 --seconds 20 --jobs 3", &code);
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(ListDirectory(tmp.path + "/frames").size(), 501u) << said;
    EXPECT_TRUE(ReadWavInfo(tmp.path + "/frames/audio.wav").wellFormed);

    said = RunWithoutProc("--video " + tmp.path + "/show.mkv --fps 25 --seconds 20", &code);
    EXPECT_EQ(code, 69);
    EXPECT_EQ(said,
              "quenmar-intro: --video needs /proc, through which ffmpeg reaches the capture's files, and /proc is not "
              "mounted here (--capture DIR works without it)\n");
    EXPECT_EQ(ListDirectory(tmp.path), std::vector<std::string>{"frames"});
}

}  // namespace
