// Two captures with the same options are the same bytes however many cores
// they run on: the encoders' threads and slices are fixed by the capture.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <vector>

#include "support/capture_files.h"

namespace {

// Runs the program as `taskset` would: the children of this thread inherit
// its processor mask, which is put back afterwards.
ProgramRun RunOnCores(const std::vector<std::string>& args, const cpu_set_t& cores) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    sched_getaffinity(0, sizeof saved, &saved);
    sched_setaffinity(0, sizeof cores, &cores);
    const ProgramRun run = RunIntro(args);
    sched_setaffinity(0, sizeof saved, &saved);
    return run;
}

// The first `count` cores of the mask.
cpu_set_t FirstCores(const cpu_set_t& all, int count) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
        if (!CPU_ISSET(cpu, &all)) continue;
        CPU_SET(cpu, &some);
        --count;
    }
    return some;
}

// One core draws in the capture's own process, four in two worker processes,
// all of them in as many as the machine allows (three here: the capture is
// three segments long, 240, 240 and 30 frames), so a cut or an encoding that
// followed the workers would show.
TEST(CaptureCores, OneCoreSomeCoresAndAllCoresGiveTheSameBytes) {
    int code = -1;
    RunAndRead({"sh", "-c", "command -v ffmpeg"}, &code);
    if (code != 0) GTEST_SKIP() << "ffmpeg is not installed";
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "only one core to run on";
    const struct {
        const char* name;
        cpu_set_t cores;
    } runs[] = {{"one", FirstCores(all, 1)}, {"four", FirstCores(all, 4)}, {"all", all}};
    TempDir tmp;
    for (const auto& run : runs) {
        const std::string dir = tmp.path + "/" + run.name;
        const std::vector<std::string> common = {"--fps", "30", "--seconds", "17"};
        std::vector<std::string> frames = {"--capture", dir, "--video", dir + ".mp4"};
        frames.insert(frames.end(), common.begin(), common.end());
        std::vector<std::string> lossless = {"--video", dir + ".mkv"};
        lossless.insert(lossless.end(), common.begin(), common.end());
        ProgramRun result = RunOnCores(frames, run.cores);
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
        result = RunOnCores(lossless, run.cores);
        ASSERT_EQ(result.exitCode, 0) << result.errorText;
    }
    const std::vector<std::string> names = ListDirectory(tmp.path + "/one");
    ASSERT_EQ(names.size(), 511u);
    for (const char* name : {"four", "all"}) {
        SCOPED_TRACE(name);
        const std::string other = tmp.path + "/" + name;
        EXPECT_TRUE(FilesEqual(tmp.path + "/one.mp4", other + ".mp4"));
        EXPECT_TRUE(FilesEqual(tmp.path + "/one.mkv", other + ".mkv"));
        EXPECT_EQ(ListDirectory(other), names);
        int differing = 0;
        for (const std::string& frame : names) differing += FilesEqual(tmp.path + "/one/" + frame, other + "/" + frame) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

TEST(CaptureCores, OneCoreAndAllCoresGiveTheSameBytes) {
    int code = -1;
    RunAndRead({"sh", "-c", "command -v ffmpeg"}, &code);
    if (code != 0) GTEST_SKIP() << "ffmpeg is not installed";
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "only one core to run on";
    TempDir tmp;
    for (const char* name : {"one", "all"}) {
        const std::string dir = tmp.path + "/" + name;
        const std::vector<std::string> common = {"--fps", "30", "--seconds", "1.5"};
        std::vector<std::string> frames = {"--capture", dir, "--video", dir + ".mp4"};
        frames.insert(frames.end(), common.begin(), common.end());
        std::vector<std::string> lossless = {"--video", dir + ".mkv"};
        lossless.insert(lossless.end(), common.begin(), common.end());
        const cpu_set_t& cores = std::string(name) == "one" ? one : all;
        ProgramRun run = RunOnCores(frames, cores);
        ASSERT_EQ(run.exitCode, 0) << run.errorText;
        run = RunOnCores(lossless, cores);
        ASSERT_EQ(run.exitCode, 0) << run.errorText;
    }
    EXPECT_TRUE(FilesEqual(tmp.path + "/one.mp4", tmp.path + "/all.mp4"));
    EXPECT_TRUE(FilesEqual(tmp.path + "/one.mkv", tmp.path + "/all.mkv"));
    const std::vector<std::string> names = ListDirectory(tmp.path + "/one");
    ASSERT_EQ(names.size(), 46u);
    EXPECT_EQ(ListDirectory(tmp.path + "/all"), names);
    for (const std::string& name : names) {
        EXPECT_TRUE(FilesEqual(tmp.path + "/one/" + name, tmp.path + "/all/" + name)) << name;
    }
}

}  // namespace
