// The frame folder is the one named at the start: when its path is swapped
// for a link to another folder while the capture runs (as whoever owns the
// parent folder can do), nothing is written to, replaced in or removed from
// that other folder, and the frames and the WAV all land in the folder the
// capture opened, under whatever name it has by then.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/capture_files.h"

namespace {

constexpr int kGiveUpSeconds = 120;

// What the other folder holds: names a capture writes among them, so that
// writing, replacing or removing through the link would show.
const std::map<std::string, std::string> kOthersFiles = {
    {"audio.wav", "someone else's sound\n"},
    {"frame-000000.png", "someone else's first picture\n"},
    {"frame-000040.png", "someone else's picture\n"},
    {"notes.txt", "someone else's notes\n"},
};

// RENAME_EXCHANGE: both names swapped in one step.
int ExchangeNames(const std::string& a, const std::string& b) {
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 2 /* RENAME_EXCHANGE */));
}

bool Running(pid_t child) {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int FramesIn(const std::string& dir) {
    int frames = 0;
    for (const std::string& name : ListDirectory(dir)) frames += name.rfind("frame-", 0) == 0 ? 1 : 0;
    return frames;
}

// Waits, within a generous limit, until `ready` holds or the capture ends.
template <typename Ready>
void WaitWhileRunning(pid_t child, Ready ready) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kGiveUpSeconds);
    while (!ready() && Running(child) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct SwapCase {
    const char* what;
    const char* jobs;     // drawing processes: 1 is the capture's own
    bool stopAfterSwap;   // Ctrl-C once more frames are written: the frames past the prefix go again
};

TEST(CaptureSwappedFolder, AFolderSwappedInMidRunIsNeverTouched) {
    const SwapCase cases[] = {
        {"drawn in the capture's process", "1", false},
        {"drawn by workers", "3", false},
        {"drawn in the capture's process, then stopped", "1", true},
        {"drawn by workers, then stopped", "3", true},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir parent;
        TempDir other;
        for (const auto& [name, bytes] : kOthersFiles) std::ofstream(other.path + "/" + name) << bytes;
        const std::string named = parent.path + "/d";
        const std::string link = parent.path + "/l";
        ASSERT_EQ(symlink(other.path.c_str(), link.c_str()), 0);
        std::vector<std::string> args = {"--capture", named, "--jobs", c.jobs, "--fps", "60", "--seconds", "20"};
        if (c.stopAfterSwap) args = {"--capture", named, "--jobs", c.jobs, "--fps", "25", "--seconds", "300"};
        const int totalFrames = c.stopAfterSwap ? 7500 : 1200;
        const pid_t child = StartIntro(args, parent.path + "/stderr");
        ASSERT_GT(child, 0);

        WaitWhileRunning(child, [&] { return FramesIn(named) > 0; });
        ASSERT_TRUE(Running(child)) << "the capture ended before any frame was seen";
        ASSERT_EQ(ExchangeNames(named, link), 0) << "renameat2: " << std::strerror(errno);
        // The folder the capture made is now at `link`; `named` is the link to the other folder.
        const std::string original = link;
        const int framesAtSwap = FramesIn(original);
        ASSERT_TRUE(Running(child)) << "the capture ended before the swap";
        ASSERT_LT(framesAtSwap + 100, totalFrames) << "too few frames left to draw after the swap";

        int expectedExit = 0;
        if (c.stopAfterSwap) {
            WaitWhileRunning(child, [&] { return FramesIn(original) + FramesIn(other.path) > framesAtSwap + 60; });
            if (Running(child)) {
                kill(child, SIGINT);
                expectedExit = 130;
            }
        }
        EXPECT_EQ(WaitIntro(child), expectedExit) << ReadFileBytes(parent.path + "/stderr");

        std::vector<std::string> othersNames;
        for (const auto& [name, bytes] : kOthersFiles) {
            othersNames.push_back(name);
            EXPECT_TRUE(ReadFileBytes(other.path + "/" + name) == bytes) << name << " in the other folder was written";
        }
        EXPECT_EQ(ListDirectory(other.path), othersNames) << "the other folder gained or lost files";
        char target[4096] = {};
        ASSERT_GT(readlink(named.c_str(), target, sizeof target - 1), 0) << "the link was replaced";
        EXPECT_EQ(std::string(target), other.path);

        // The capture's folder holds a complete prefix of frames and its WAV, nothing else.
        const int frames = FramesIn(original);
        if (c.stopAfterSwap) {
            EXPECT_GT(frames, framesAtSwap) << "no frame was written after the swap";
        } else {
            EXPECT_EQ(frames, totalFrames);
        }
        std::vector<std::string> expected = {"audio.wav"};
        for (int k = 0; k < frames; ++k) expected.push_back(FramePathIn("", k).substr(1));
        EXPECT_EQ(ListDirectory(original), expected);
        PngImage png;
        EXPECT_TRUE(ReadPng(FramePathIn(original, frames - 1), &png));
        const WavInfo wav = ReadWavInfo(original + "/audio.wav");
        EXPECT_TRUE(wav.wellFormed);
        const int rate = c.stopAfterSwap ? 25 : 60;
        EXPECT_EQ(wav.dataBytes, static_cast<uint32_t>(frames) * (44100 / rate) * 4) << "the sound of the frames kept";
    }
}

}  // namespace
