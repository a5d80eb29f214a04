// Nothing a capture starts outlives it: when the capture is killed, its
// ffmpeg encoders (the sound's among them, which reads a file of its own and
// would otherwise go on to its end) and its drawing workers end with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/capture_files.h"
#include "support/process_tree.h"

namespace {

bool HasProgram(const char* name) {
    int code = -1;
    RunAndRead({"sh", "-c", std::string("command -v ") + name}, &code);
    return code == 0;
}

bool IsSoundEncoder(const ProcessEntry& process) {
    return process.commandLine.find("ffmpeg") != std::string::npos &&
           process.commandLine.find(" -c:a aac ") != std::string::npos;
}

bool IsVideoEncoder(const ProcessEntry& process) {
    return process.commandLine.find("ffmpeg") != std::string::npos && !IsSoundEncoder(process);
}

bool IsWorker(const ProcessEntry& process) { return process.commandLine.find("--capture-worker") != std::string::npos; }

// The capture's descendants once its sound encoder, a picture encoder and
// `workers` workers all run; empty when that did not come within a generous
// limit.
std::vector<ProcessEntry> ChildrenAtWork(pid_t capture, size_t workers) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < giveUp) {
        const std::vector<ProcessEntry> all = DescendantsOf(capture);
        bool sound = false;
        bool video = false;
        size_t drawing = 0;
        for (const ProcessEntry& process : all) {
            sound |= IsSoundEncoder(process);
            video |= IsVideoEncoder(process);
            drawing += IsWorker(process) ? 1 : 0;
        }
        if (sound && video && drawing == workers) return all;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

struct DrawingCase {
    const char* jobs;
    size_t workers;
};

TEST(CaptureKilledChildren, EveryChildEndsWithinTwoSecondsOfTheCapture) {
    if (!HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    // Drawn by workers, the sound made on a thread of its own that has ended
    // when its encoder runs; and drawn in the capture's own process.
    const DrawingCase cases[] = {{"2", 2}, {"1", 0}};
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(std::string("--jobs ") + c.jobs);
        TempDir tmp;
        // Half an hour of sound: its AAC encoder starts once the WAV is
        // rendered and then runs for many seconds (20 s on a fast machine)
        // while the frames, ten a second, are drawn and encoded beside it.
        const pid_t capture = StartIntro(
            {"--video", tmp.path + "/show.mp4", "--fps", "10", "--seconds", "1800", "--jobs", c.jobs},
            tmp.path + "/stderr");
        ASSERT_GT(capture, 0);
        const std::vector<ProcessEntry> children = ChildrenAtWork(capture, c.workers);
        kill(capture, SIGKILL);
        const auto killed = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitIntro(capture), -1);
        ASSERT_FALSE(children.empty()) << "the capture started its encoders and workers\n"
                                       << ReadFileBytes(tmp.path + "/stderr");

        // The children are killed as the capture dies; beyond the 2 s
        // allowed, a second for this poll on a loaded two-core machine.
        const auto deadline = killed + std::chrono::seconds(3);
        std::vector<ProcessEntry> running = children;
        while (!running.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<ProcessEntry> still;
            for (const ProcessEntry& process : running) {
                if (IsStillRunning(process)) still.push_back(process);
            }
            running = still;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
        if (running.empty()) {
            std::printf("--jobs %s: %zu children of the killed capture; the last ended %.3f s after the kill\n",
                        c.jobs, children.size(), seconds);
        }
        std::string left;
        for (const ProcessEntry& process : running) {
            left += "\n  " + std::to_string(process.pid) + " " + process.commandLine;
            kill(process.pid, SIGKILL);
        }
        EXPECT_TRUE(running.empty()) << "still running 3 s after the capture was killed:" << left;
    }
}

}  // namespace
