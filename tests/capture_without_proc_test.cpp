// Where /proc is hidden (a sandbox, a container), frames and the WAV are
// still captured, drawing processes included, and a video is refused in one
// line: ffmpeg reaches the capture's files through /proc/self/fd.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/capture_files.h"

namespace {

// The program's standard error and exit code, run where /proc is an empty
// folder (a mount namespace of its own). A sanitizer's leak check needs
// /proc, and its notes on the missing /proc (lines of "==") are not ours.
std::string RunWithoutProc(const std::string& args, int* code) {
    const std::string said = RunAndRead(
        {"unshare", "--mount", "--propagation", "private", "sh", "-c",
         "mount -t tmpfs none /proc && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" exec " +
             std::string(QUENMAR_BINARY) + " " + args + " 2>&1"},
        code);
    std::string ours;
    for (size_t at = 0; at < said.size();) {
        const size_t end = said.find('\n', at);
        const std::string line = said.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        if (line.rfind("==", 0) != 0) ours += line;
        at = end == std::string::npos ? said.size() : end + 1;
    }
    return ours;
}

TEST(CaptureWithoutProc, FramesAreCapturedAndAVideoIsRefusedInOneLine) {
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
