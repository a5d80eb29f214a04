// The capture's drawing workers are the program itself behind an option of
// the capture's own: never listed, refused when started by hand, and gone
// when the capture that started them is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/capture_files.h"
#include "support/process_tree.h"

namespace {

// The capture's drawing processes now running: its descendants whose
// command line holds the worker option.
std::vector<pid_t> WorkersOf(pid_t capture) {
    std::vector<pid_t> workers;
    for (const ProcessEntry& process : DescendantsOf(capture)) {
        if (process.commandLine.find("--capture-worker") != std::string::npos) workers.push_back(process.pid);
    }
    return workers;
}

TEST(CaptureWorker, HelpDoesNotListTheWorkerOption) {
    const std::string help = RunAndRead({QUENMAR_BINARY, "--help"});
    EXPECT_NE(help.find("--capture"), std::string::npos);
    EXPECT_EQ(help.find("--capture-worker"), std::string::npos);
}

TEST(CaptureWorker, StartedByHandItRefusesAndWritesNothing) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    // No pipes at all, then pipes with no greeting from a parent on them.
    ProgramRun run = RunIntro({"--capture-worker", "0", "1", "--capture", dir, "--seconds", "1"});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_NE(run.errorText.find("--capture-worker is the capture's own"), std::string::npos) << run.errorText;
    // Real pipes at both numbers, but no greeting of a parent on them.
    const std::string status = RunAndRead(
        {"bash", "-c", "echo QMWK | " + std::string(QUENMAR_BINARY) + " --capture-worker 0 3 --capture " + dir +
                           " --seconds 1 3>&1 2>/dev/null | cat; echo ${PIPESTATUS[1]}"});
    struct stat info = {};
    EXPECT_NE(stat(dir.c_str(), &info), 0) << "nothing was made";
    EXPECT_EQ(status, "64\n");
}

TEST(CaptureWorker, KilledCaptureLeavesNoWorkerRunning) {
    TempDir tmp;
    const pid_t capture = StartIntro({"--capture", tmp.path + "/frames", "--fps", "25", "--seconds", "300", "--jobs", "2"},
                                     tmp.path + "/stderr");
    ASSERT_GT(capture, 0);
    std::vector<pid_t> workers;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (workers.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        workers = WorkersOf(capture);
    }
    ASSERT_GE(workers.size(), 2u) << "the capture started its workers";
    kill(capture, SIGKILL);
    EXPECT_EQ(WaitIntro(capture), -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    size_t running = workers.size();
    while (running > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = WorkersOf(capture).size();
    }
    EXPECT_EQ(running, 0u) << "every worker ended with its capture";
}

// The short name ps and top show.
std::string CommandName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool Exists(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0;
}

// Starts the program with `args` (frames into `tmp`/frames) and waits until
// frame `frame` is written and at least `wanted` drawing processes were seen;
// `workers` holds the most seen at once.
pid_t StartCaptureUntil(const TempDir& tmp, const std::vector<std::string>& args, int frame, size_t wanted,
                        std::vector<pid_t>* workers) {
    const pid_t capture = StartIntro(args, tmp.path + "/stderr");
    const std::string drawn = FramePathIn(tmp.path + "/frames", frame);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (capture > 0 && (workers->size() < wanted || !Exists(drawn)) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::vector<pid_t> seen = WorkersOf(capture);
        if (seen.size() > workers->size()) *workers = seen;
    }
    return capture;
}

// A capture of frames and an .mkv with three drawing processes, started
// into `tmp`; once frame `frame` is written, `workers` holds the workers seen.
pid_t StartWorkerCapture(const TempDir& tmp, int frame, std::vector<pid_t>* workers) {
    return StartCaptureUntil(tmp,
                             {"--capture", tmp.path + "/frames", "--video", tmp.path + "/show.mkv", "--fps", "25",
                              "--seconds", "40", "--jobs", "3"},
                             frame, 3, workers);
}

// --jobs starts that many drawing processes whatever the cores, each under
// the program's own name; --jobs 1 draws in the capture's own process.
TEST(CaptureWorker, JobsChoosesHowManyProcessesDraw) {
    const struct {
        const char* jobs;
        size_t workers;
    } cases[] = {{"3", 3}, {"1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        TempDir tmp;
        const std::string dir = tmp.path + "/frames";
        std::vector<pid_t> workers;
        const pid_t capture = StartCaptureUntil(
            tmp, {"--capture", dir, "--fps", "25", "--seconds", "300", "--jobs", c.jobs}, 30, 0, &workers);
        ASSERT_GT(capture, 0);
        EXPECT_TRUE(Exists(FramePathIn(dir, 30))) << "the capture drew";
        EXPECT_EQ(workers.size(), c.workers);
        for (const pid_t worker : workers) EXPECT_EQ(CommandName(worker), "quenmar-intro");
        kill(capture, SIGINT);
        EXPECT_EQ(WaitIntro(capture), 130);
    }
}

// The frames in the folder are frame 0 onwards with no gap and nothing
// else of a frame's form; their count.
int FramePrefix(const std::string& dir, bool* clean) {
    int count = 0;
    *clean = true;
    for (const std::string& name : ListDirectory(dir)) {
        if (name.rfind("frame-", 0) != 0) continue;
        if (name != FramePathIn("", count).substr(1)) *clean = false;
        ++count;
    }
    return count;
}

// Frames too large for as many pipelines as --jobs asks for get fewer
// drawing processes, and the capture says so.
TEST(CaptureWorker, LargeFramesGetFewerProcessesAndSaySo) {
    TempDir tmp;
    const ProgramRun run = RunIntro(
        {"--capture", tmp.path + "/frames", "--fps", "1", "--seconds", "2", "--jobs", "8", "--size", "7680x4320"});
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_NE(run.errorText.find("quenmar-intro: --jobs 8: frames of 7680x4320 leave room for 1 drawing process\n"),
              std::string::npos)
        << run.errorText;
}

// A signal sent to one drawing process, not by the capture: the capture
// never takes the worker's early end for a finished segment. It either
// finishes every frame or fails with no video and a clean prefix of frames.
TEST(CaptureWorker, AWorkerEndedFromOutsideNeverPassesForSuccess) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir tmp;
        std::vector<pid_t> workers;
        const pid_t capture = StartWorkerCapture(tmp, 60, &workers);
        ASSERT_GT(capture, 0);
        ASSERT_EQ(workers.size(), 3u);
        kill(workers[1], signal);
        const int code = WaitIntroWithin(capture, 120);
        const std::string errors = ReadFileBytes(tmp.path + "/stderr");
        bool clean = false;
        const int frames = FramePrefix(tmp.path + "/frames", &clean);
        EXPECT_TRUE(clean) << errors;
        if (code == 0) {
            EXPECT_EQ(frames, 1000) << errors;
            EXPECT_TRUE(Exists(tmp.path + "/show.mkv"));
        } else {
            EXPECT_GT(code, 0) << errors;
            EXPECT_FALSE(Exists(tmp.path + "/show.mkv")) << errors;
            EXPECT_FALSE(Exists(tmp.path + "/frames/audio.wav")) << errors;
            EXPECT_EQ(errors.find("captured"), std::string::npos) << errors;
        }
    }
}

// After a stop, a worker that does not answer (stopped, hung) is ended: the
// capture ends with the stop's code and leaves nothing running.
TEST(CaptureWorker, AStopEndsTheCaptureThoughAWorkerDoesNotAnswer) {
    const struct {
        int signal;
        int code;
    } stops[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(strsignal(stop.signal));
        TempDir tmp;
        std::vector<pid_t> workers;
        const pid_t capture = StartWorkerCapture(tmp, 60, &workers);
        ASSERT_GT(capture, 0);
        ASSERT_EQ(workers.size(), 3u);
        kill(workers[0], SIGSTOP);
        const auto stoppedAt = std::chrono::steady_clock::now();
        kill(capture, stop.signal);
        // Well beyond the few seconds the capture waits for an answer, so
        // that only a capture that waits forever fails here.
        EXPECT_EQ(WaitIntroWithin(capture, 30), stop.code) << ReadFileBytes(tmp.path + "/stderr");
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
        std::printf("the capture ended %.2f s after the stop\n", took);
        for (const pid_t worker : workers) EXPECT_FALSE(Exists("/proc/" + std::to_string(worker))) << worker;
        bool clean = false;
        FramePrefix(tmp.path + "/frames", &clean);
        EXPECT_TRUE(clean);
        kill(workers[0], SIGKILL);  // should the capture have left it
    }
}

}  // namespace
