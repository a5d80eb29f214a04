// The command line with the capture options: what each argument list asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/command_line.h"
#include "capture/video/output_kinds.h"

namespace {

// Turns argument lists into parsed command lines and checks the action and the capture fields that
// result, first for lists to be accepted and then for lists to be refused. Each list goes through
// one helper that puts a program name in front, as main would receive it. The vector has no null
// entry at its end, so the count alone bounds what the parser may read.
CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quenmar-intro");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CaptureCommandLine, KeepsTheShowsOwnOptions) {
    EXPECT_EQ(Parse({}).action, CommandAction::kRunShow);
    EXPECT_EQ(Parse({"--windowed"}).windowed, 1);
    EXPECT_EQ(Parse({"--help"}).action, CommandAction::kHelp);
    EXPECT_EQ(Parse({"-h"}).action, CommandAction::kHelp);
    EXPECT_EQ(Parse({"--version"}).action, CommandAction::kVersion);
}

TEST(CaptureCommandLine, ReadsCaptureOptions) {
    // One list mixes both spellings, a value as the next argument and a value after an equals
    // sign. The length is kept as an exact fraction, so 2.5 is expected as 25 over 10.
    const CommandLine line =
        Parse({"--capture", "out", "--fps", "30000/1001", "--seconds", "2.5", "--video", "x.mkv", "--start-tick=42"});
    ASSERT_EQ(line.action, CommandAction::kCapture);
    EXPECT_STREQ(line.capture.directory, "out");
    EXPECT_STREQ(line.capture.videoPath, "x.mkv");
    EXPECT_EQ(line.capture.container, OutputKindForPath("x.mkv"));
    EXPECT_EQ(line.capture.rate.numerator, 30000u);
    EXPECT_EQ(line.capture.rate.denominator, 1001u);
    EXPECT_EQ(line.capture.lengthGiven, 1);
    EXPECT_EQ(line.capture.length.value, 25u);
    EXPECT_EQ(line.capture.length.scale, 10u);
    EXPECT_EQ(line.capture.startTick, 42u);

    // Half a frame a second is accepted here because a length comes with it: 10 seconds make five
    // frames. The same rate without a length is among the refused lists.
    const CommandLine slow = Parse({"--capture", "d", "--fps", "1/2", "--seconds", "10"});
    ASSERT_EQ(slow.action, CommandAction::kCapture);
    EXPECT_EQ(slow.capture.rate.denominator, 2u);

    // A video alone is enough to ask for a capture, so the directory stays null. The other fields
    // checked here are the defaults.
    const CommandLine video = Parse({"--video=show.mp4"});
    ASSERT_EQ(video.action, CommandAction::kCapture);
    EXPECT_EQ(video.capture.directory, nullptr);
    EXPECT_EQ(video.capture.container, OutputKindForPath("show.mp4"));
    EXPECT_EQ(video.capture.rate.numerator, 60u);
    EXPECT_EQ(video.capture.lengthGiven, 0);
    EXPECT_EQ(video.capture.fade.value, 0u);
    EXPECT_EQ(video.capture.overwrite, 0);

    const CommandLine upload = Parse({"--capture", "d", "--fade", "2.5", "--overwrite"});
    ASSERT_EQ(upload.action, CommandAction::kCapture);
    EXPECT_EQ(upload.capture.fade.value, 25u);
    EXPECT_EQ(upload.capture.fade.scale, 10u);
    EXPECT_EQ(upload.capture.overwrite, 1);
    // A fade of zero is valid and equals no fade, whereas a length of zero is refused.
    EXPECT_EQ(Parse({"--video", "x.mp4", "--fade=0"}).capture.fade.value, 0u);

    // Zero stands for no --jobs given; it cannot be confused with a request, since an explicit 0
    // is refused.
    EXPECT_EQ(Parse({"--capture", "d"}).capture.jobs, 0);
    // 1 and 64 are the ends of the accepted range; 0 and 65 are refused below.
    for (const char* jobs : {"1", "3", "64"}) {
        const CommandLine drawn = Parse({"--video", "x.mkv", "--jobs", jobs});
        ASSERT_EQ(drawn.action, CommandAction::kCapture) << jobs;
        EXPECT_EQ(drawn.capture.jobs, std::atoi(jobs));
    }
}

TEST(CaptureCommandLine, RefusesBadInput) {
    // 4294967296 is one more than 32 bits hold. In the last list, 21600 seconds of sound would fit
    // a WAV, but one frame at 1/100000 lasts 100000 seconds, which at 176400 bytes a second is
    // 17.64 billion bytes, beyond its 32-bit sizes.
    const std::vector<std::vector<const char*>> bad = {
        {"--capture"},
        {"--capture", ""},
        {"--capture", "d", "--fps"},
        {"--capture", "d", "--fps", "0"},
        {"--capture", "d", "--fps", "-30"},
        {"--capture", "d", "--fps", "fast"},
        {"--capture", "d", "--fps", "30/0"},
        {"--capture", "d", "--seconds", "0"},
        {"--capture", "d", "--seconds", "-2"},
        {"--capture", "d", "--seconds", "2x"},
        {"--capture", "d", "--seconds"},
        {"--capture", "d", "--start-tick", "4294967296"},
        {"--capture", "d", "--start-tick", "-1"},
        {"--video", "show.avi"},
        {"--video"},
        {"--fps", "60"},
        {"--seconds", "3"},
        {"--capture", "d", "--fade", "-1"},
        {"--capture", "d", "--fade", "soft"},
        {"--capture", "d", "--fade"},
        {"--fade", "2"},
        {"--overwrite"},
        {"--jobs", "3"},
        {"--capture", "d", "--jobs", "0"},
        {"--capture", "d", "--jobs", "65"},
        {"--capture", "d", "--jobs", "-2"},
        {"--capture", "d", "--jobs", "two"},
        {"--capture", "d", "--jobs"},
        {"--capture", "d", "--frobnicate"},
        {"--capture", "d", "extra"},
        // Below one frame a second only with a length; never more sound than a WAV holds.
        {"--capture", "d", "--fps", "1/2"},
        {"--video", "x.mkv", "--fps", "1/1000"},
        {"--capture", "d", "--fps", "1/1000000", "--seconds", "1"},
        {"--capture", "d", "--fps", "1/100000", "--seconds", "21600"},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const char* a : args) joined += std::string(a) + " ";
        // EXPECT lets the loop go on, so a run names every list that was wrongly accepted.
        EXPECT_EQ(Parse(args).action, CommandAction::kUsageError) << joined;
    }
}

}  // namespace
