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

// The same capture as frames with an .mp4 beside them, then alone as an .mkv,
// on these cores and with these extra options, into `dir`, `dir`.mp4 and `dir`.mkv.
void CaptureOnCores(const std::string& dir, const char* seconds, const cpu_set_t& cores,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> common = {"--fps", "30", "--seconds", seconds};
    common.insert(common.end(), extra.begin(), extra.end());
    std::vector<std::string> frames = {"--capture", dir, "--video", dir + ".mp4"};
    frames.insert(frames.end(), common.begin(), common.end());
    std::vector<std::string> lossless = {"--video", dir + ".mkv"};
    lossless.insert(lossless.end(), common.begin(), common.end());
    ProgramRun run = RunOnCores(frames, cores);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    run = RunOnCores(lossless, cores);
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
}

// One core draws in the capture's own process, two cores in three drawing
// processes, all of them in as many as the machine allows (up to six: the
// capture is nine segments long, eight of 60 frames and one of 30), so a cut
// or an encoding that followed the workers would show.
TEST(CaptureCoresSlow, OneCoreSomeCoresAndAllCoresGiveTheSameBytes) {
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
        std::vector<std::string> extra;
    } runs[] = {{"one", FirstCores(all, 1), {"--jobs", "1"}},
                {"three", FirstCores(all, 2), {"--jobs", "3"}},
                {"all", all, {}}};
    TempDir tmp;
    for (const auto& run : runs) {
        ASSERT_NO_FATAL_FAILURE(CaptureOnCores(tmp.path + "/" + run.name, "17", run.cores, run.extra));
    }
    const std::vector<std::string> names = ListDirectory(tmp.path + "/one");
    ASSERT_EQ(names.size(), 511u);
    for (const char* name : {"three", "all"}) {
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

TEST(CaptureCoresSlow, OneCoreAndAllCoresGiveTheSameBytes) {
    int code = -1;
    RunAndRead({"sh", "-c", "command -v ffmpeg"}, &code);
    if (code != 0) GTEST_SKIP() << "ffmpeg is not installed";
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "only one core to run on";
    TempDir tmp;
    ASSERT_NO_FATAL_FAILURE(CaptureOnCores(tmp.path + "/one", "1.5", FirstCores(all, 1)));
    ASSERT_NO_FATAL_FAILURE(CaptureOnCores(tmp.path + "/all", "1.5", all));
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
