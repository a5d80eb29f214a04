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
