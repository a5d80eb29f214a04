// The capture as a user runs it: the real program, its files and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "capture/capture_options.h"
#include "support/capture_files.h"
#include "support/process_tree.h"

namespace {

bool HasProgram(const char* name) {
    int code = -1;
    RunAndRead({"sh", "-c", std::string("command -v ") + name}, &code);
    return code == 0;
}

// Frames 0 .. n-1 and audio.wav, nothing else (no half-written files).
void ExpectCaptureFiles(const std::string& dir, int frames) {
    std::vector<std::string> expected = {"audio.wav"};
    for (int k = 0; k < frames; ++k) expected.push_back(FramePathIn("", k).substr(1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListDirectory(dir), expected);
}

void ExpectWav(const std::string& path, uint64_t samples) {
    const WavInfo wav = ReadWavInfo(path);
    ASSERT_TRUE(wav.wellFormed) << path;
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 44100u);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.dataBytes, samples * 4);
    EXPECT_EQ(wav.riffSize, 36 + wav.dataBytes);
    EXPECT_EQ(wav.fileBytes, 44 + static_cast<uint64_t>(wav.dataBytes));
}

void ExpectCompletePng(const std::string& path) {
    PngImage image;
    ASSERT_TRUE(ReadPng(path, &image)) << path;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(image.colourType, 2);  // RGB
    EXPECT_EQ(image.bitDepth, 8);
}

struct RateCase {
    const char* fps;
    const char* seconds;
    int frames;
    uint64_t samples;
};

TEST(CaptureRun, FrameCountAndWavLengthFollowTheRate) {
    const RateCase cases[] = {
        {"60", "0.5", 30, 22050},
        {"30000/1001", "1", 30, 44144},
        {"25", "0.5", 13, 22932},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.fps);
        TempDir tmp;
        const std::string dir = tmp.path + "/frames";
        const ProgramRun run = RunIntro({"--capture", dir, "--fps", c.fps, "--seconds", c.seconds});
        ASSERT_EQ(run.exitCode, 0) << run.errorText;
        ExpectCaptureFiles(dir, c.frames);
        ExpectWav(dir + "/audio.wav", c.samples);
        ExpectCompletePng(FramePathIn(dir, 0));
        ExpectCompletePng(FramePathIn(dir, c.frames - 1));
        EXPECT_NE(run.errorText.find("captured"), std::string::npos) << run.errorText;
        EXPECT_NE(run.errorText.find(dir + "/audio.wav"), std::string::npos) << "the summary says where";
        EXPECT_NE(run.errorText.find("quenmar-intro: capture sound " + std::string(c.seconds)), std::string::npos)
            << "the sound's rendering shows its progress";
    }
}

TEST(CaptureRun, TwoCapturesAreIdentical) {
    TempDir tmp;
    const std::string a = tmp.path + "/a";
    const std::string b = tmp.path + "/b";
    ASSERT_EQ(RunIntro({"--capture", a, "--fps", "25", "--seconds", "1"}).exitCode, 0);
    ASSERT_EQ(RunIntro({"--capture", b, "--fps", "25", "--seconds", "1"}).exitCode, 0);
    const std::vector<std::string> names = ListDirectory(a);
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(ListDirectory(b), names);
    for (const std::string& name : names) EXPECT_TRUE(FilesEqual(a + "/" + name, b + "/" + name)) << name;
}

TEST(CaptureRun, TwoLosslessVideosAreIdentical) {
    if (!HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir tmp;
    for (const char* name : {"a.mkv", "b.mkv"}) {
        const ProgramRun run = RunIntro({"--video", tmp.path + "/" + name, "--fps", "25", "--seconds", "1"});
        ASSERT_EQ(run.exitCode, 0) << run.errorText;
    }
    EXPECT_TRUE(FilesEqual(tmp.path + "/a.mkv", tmp.path + "/b.mkv")) << "no random identifiers in the container";
}

TEST(CaptureRun, ShowStartedJustBeforeTheTickWrapDrawsTheSameFrames) {
    // T0 300 ms before the 32-bit tick counter wraps: the wrap falls inside the capture.
    TempDir tmp;
    const std::string plain = tmp.path + "/plain";
    const std::string wrapped = tmp.path + "/wrapped";
    ASSERT_EQ(RunIntro({"--capture", plain, "--fps", "25", "--seconds", "1.2"}).exitCode, 0);
    ASSERT_EQ(RunIntro({"--capture", wrapped, "--fps", "25", "--seconds", "1.2", "--start-tick", "4294966996"}).exitCode,
              0);
    const std::vector<std::string> names = ListDirectory(plain);
    ASSERT_EQ(names.size(), 31u);
    for (const std::string& name : names) {
        EXPECT_TRUE(FilesEqual(plain + "/" + name, wrapped + "/" + name)) << name;
    }
}

TEST(CaptureRun, NeedsNoDisplayAtAll) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    const ProgramRun run =
        RunIntro({"--capture", dir, "--seconds", "0.1"}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    ExpectCaptureFiles(dir, 6);
}

struct BadCase {
    std::vector<std::string> args;  // "@" stands for the test's temporary directory
    int exitCode;
};

TEST(CaptureRun, BadInputGivesItsExitCodeAndNoFiles) {
    TempDir tmp;
    const std::string file = tmp.path + "/plain-file";
    std::ofstream(file) << "not a directory";
    mkdir((tmp.path + "/a-directory.mp4").c_str(), 0755);
    const BadCase cases[] = {
        {{"--capture", "@/out", "--fps", "0"}, 64},
        {{"--capture", "@/out", "--fps", "-25"}, 64},
        {{"--capture", "@/out", "--fps", "25/0"}, 64},
        {{"--capture", "@/out", "--fps", "sixty"}, 64},
        {{"--capture", "@/out", "--seconds", "0"}, 64},
        {{"--capture", "@/out", "--seconds", "-1"}, 64},
        {{"--capture", "@/out", "--seconds", "1e2"}, 64},
        {{"--capture", "@/out", "--speed", "2"}, 64},
        {{"--video", "@/out.webm"}, 64},
        {{"--seconds", "1"}, 64},
        {{"--capture", "@/plain-file", "--seconds", "0.1"}, 73},
        {{"--capture", "@/plain-file/frames", "--seconds", "0.1"}, 73},
        {{"--capture", "/proc/quenmar-capture", "--seconds", "0.1"}, 73},
        {{"--video", "@/missing-dir/show.mp4", "--seconds", "0.1"}, 73},
        {{"--video", "@/a-directory.mp4", "--seconds", "0.1"}, 73},
        {{"--video", "/proc/quenmar.mkv", "--seconds", "0.1"}, 73},
        {{"--capture", "@/frames", "--video", "@/missing-dir/show.mkv", "--seconds", "0.1"}, 73},
        {{"--capture", "@/slow", "--fps", "1/1000"}, 64},
        {{"--capture", "@/slow", "--fps", "1/1000000", "--seconds", "1"}, 64},
    };
    const std::vector<std::string> before = ListDirectory(tmp.path);
    for (const BadCase& c : cases) {
        std::vector<std::string> args;
        std::string joined;
        for (std::string arg : c.args) {
            if (arg[0] == '@') arg = tmp.path + arg.substr(1);
            joined += arg + " ";
            args.push_back(arg);
        }
        const ProgramRun run = RunIntro(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << "\n" << run.errorText;
        EXPECT_NE(run.errorText.find("quenmar-intro: "), std::string::npos) << joined << ": a clear message";
        if (c.exitCode == 64) {
            EXPECT_NE(run.errorText.find("quenmar-intro --help"), std::string::npos) << joined << ": points at --help";
            EXPECT_EQ(std::count(run.errorText.begin(), run.errorText.end(), '\n'), 1) << joined << ": one line";
        }
        EXPECT_EQ(ListDirectory(tmp.path), before) << joined << ": nothing left behind";
    }
}

TEST(CaptureRun, MissingFfmpegIsReportedBeforeAnyWork) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    const ProgramRun run =
        RunIntro({"--capture", dir, "--video", tmp.path + "/show.mp4", "--seconds", "0.1"}, {"PATH=/nonexistent"});
    EXPECT_EQ(run.exitCode, 69);
    EXPECT_NE(run.errorText.find("ffmpeg"), std::string::npos) << run.errorText;
    EXPECT_TRUE(ListDirectory(tmp.path).empty()) << "not even the frame directory is made";
}

TEST(CaptureRun, FailingFfmpegIsAFailureAndLeavesNoVideo) {
    TempDir tmp;
    const std::string bin = tmp.path + "/bin";
    mkdir(bin.c_str(), 0755);
    std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\necho 'this ffmpeg refuses' >&2\nexit 3\n";
    chmod((bin + "/ffmpeg").c_str(), 0755);
    const char* path = std::getenv("PATH");
    const ProgramRun run = RunIntro({"--video", tmp.path + "/show.mp4", "--seconds", "2"},
                                    {"PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"), "TMPDIR=" + tmp.path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errorText.find("this ffmpeg refuses"), std::string::npos) << "ffmpeg's own words are shown";
    EXPECT_NE(run.errorText.find("quenmar-intro: ffmpeg"), std::string::npos) << run.errorText;
    EXPECT_EQ(ListDirectory(tmp.path), std::vector<std::string>{"bin"}) << "no video, no temporary files";
}

// ffprobe's view of a file: one map per stream, and the container's as "format".
std::vector<std::map<std::string, std::string>> Probe(const std::string& path) {
    const std::string text = RunAndRead({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                         "stream=codec_type,codec_name,width,height,pix_fmt,nb_read_frames,sample_rate,"
                                         "channels:format=duration",
                                         "-of", "compact=p=1:nk=0", path});
    std::vector<std::map<std::string, std::string>> sections;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> fields;
        std::istringstream parts(line);
        std::string part;
        bool first = true;
        while (std::getline(parts, part, '|')) {
            if (first) {
                fields["section"] = part;
                first = false;
                continue;
            }
            const size_t equals = part.find('=');
            if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
        }
        sections.push_back(fields);
    }
    return sections;
}

struct VideoCase {
    const char* name;
    const char* videoCodec;
    const char* pixelFormat;
    const char* audioCodec;
};

TEST(CaptureRunSlow, VideoHasPictureAndSoundOfTheRightShape) {
    if (!HasProgram("ffmpeg") || !HasProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    const VideoCase cases[] = {
        {"show.mp4", "h264", "yuv420p", "aac"},
        {"show.mkv", "ffv1", "bgr0", "flac"},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp.path + "/" + c.name;
        // The sound goes through a temporary WAV, which must be gone afterwards.
        const ProgramRun run = RunIntro({"--video", path, "--fps", "25", "--seconds", "1.2"}, {"TMPDIR=" + tmp.path});
        ASSERT_EQ(run.exitCode, 0) << run.errorText;
        EXPECT_EQ(ListDirectory(tmp.path), std::vector<std::string>{c.name}) << "no temporary files left";
        std::map<std::string, std::string> video, audio, format;
        for (const auto& section : Probe(path)) {
            if (section.count("codec_type") && section.at("codec_type") == "video") video = section;
            if (section.count("codec_type") && section.at("codec_type") == "audio") audio = section;
            if (section.at("section") == "format") format = section;
        }
        EXPECT_EQ(video["codec_name"], c.videoCodec);
        EXPECT_EQ(video["pix_fmt"], c.pixelFormat);
        EXPECT_EQ(video["width"], "640");
        EXPECT_EQ(video["height"], "480");
        EXPECT_EQ(video["nb_read_frames"], "30");
        EXPECT_EQ(audio["codec_name"], c.audioCodec);
        EXPECT_EQ(audio["sample_rate"], "44100");
        EXPECT_EQ(audio["channels"], "2");
        ASSERT_FALSE(format["duration"].empty());
        EXPECT_NEAR(std::stod(format["duration"]), 1.2, 0.05);
    }
}

TEST(CaptureRun, LosslessVideoHoldsExactlyTheCapturedFrames) {
    if (!HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    const std::string video = tmp.path + "/show.mkv";
    const ProgramRun run = RunIntro({"--capture", dir, "--video", video, "--fps", "25", "--seconds", "0.4"});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    const std::string raw = RunAndRead({"ffmpeg", "-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(raw.size(), 10u * 640 * 480 * 3);
    for (int k = 0; k < 10; ++k) {
        PngImage png;
        ASSERT_TRUE(ReadPng(FramePathIn(dir, k), &png));
        const std::string frame = raw.substr(static_cast<size_t>(k) * 640 * 480 * 3, 640 * 480 * 3);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), png.rgb.begin(),
                               [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
            << "frame " << k;
    }
}

struct StopCase {
    int signal;
    int exitCode;
};

TEST(CaptureRunSlow, StoppedCaptureLeavesValidFiles) {
    // SIGHUP is a closed terminal: the same clean stop.
    const StopCase cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.signal);
        TempDir tmp;
        const std::string dir = tmp.path + "/frames";
        const std::string video = tmp.path + "/show.mkv";
        std::vector<std::string> args = {"--capture", dir, "--fps", "25", "--seconds", "300"};
        const bool withVideo = HasProgram("ffmpeg");
        if (withVideo) args.insert(args.end(), {"--video", video});
        const pid_t child = StartIntro(args, tmp.path + "/stderr");
        ASSERT_GT(child, 0);
        // Wait (within a generous limit) until the capture is under way.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        struct stat info = {};
        while (stat(FramePathIn(dir, 8).c_str(), &info) != 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(child, c.signal);
        EXPECT_EQ(WaitIntro(child), c.exitCode);

        std::vector<std::string> names = ListDirectory(dir);
        ASSERT_GE(names.size(), 10u);
        const int frames = static_cast<int>(names.size()) - 1;
        EXPECT_LT(frames, 7500) << "it stopped early";
        ExpectCaptureFiles(dir, frames);
        for (int k = 0; k < frames; ++k) ExpectCompletePng(FramePathIn(dir, k));
        ExpectWav(dir + "/audio.wav", CaptureSampleCount({25, 1}, static_cast<uint64_t>(frames)));
        if (withVideo) {
            int framesInVideo = -1;
            for (const auto& section : Probe(video)) {
                if (section.count("codec_type") && section.at("codec_type") == "video") {
                    framesInVideo = std::stoi(section.at("nb_read_frames"));
                }
            }
            EXPECT_EQ(framesInVideo, frames) << "the video ends properly, with every frame done";
            // Its sound ends with its last frame, to the sample.
            const std::string sound = RunAndRead({"ffmpeg", "-v", "error", "-i", video, "-map", "0:a", "-f", "s16le", "-"});
            EXPECT_EQ(sound.size() / 4, CaptureSampleCount({25, 1}, static_cast<uint64_t>(frames)));
        }
    }
}

// The workers draw while the sound is still being rendered; at a tenth of a
// frame a second they draw show time faster than the sound is made, so a stop
// then keeps only the frames whose sound is there, with exactly that sound.
TEST(CaptureRun, StopWhileTheSoundIsMadeKeepsOnlyFramesWithTheirSound) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    const pid_t child = StartIntro({"--capture", dir, "--fps", "1/10", "--seconds", "3000"}, tmp.path + "/stderr");
    ASSERT_GT(child, 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    struct stat info = {};
    while (stat(FramePathIn(dir, 8).c_str(), &info) != 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGINT);
    EXPECT_EQ(WaitIntro(child), 130);
    const std::vector<std::string> names = ListDirectory(dir);
    ASSERT_GE(names.size(), 1u);
    const int frames = static_cast<int>(names.size()) - 1;
    EXPECT_LT(frames, 300) << "it stopped early";
    ExpectCaptureFiles(dir, frames);
    ExpectWav(dir + "/audio.wav", CaptureSampleCount({1, 10}, static_cast<uint64_t>(frames)));
}

// True once the capture has started ffmpeg: its sound is rendered then, and
// the frames are under way.
bool HasStartedFfmpeg(pid_t capture) { return !DescendantsOf(capture).empty(); }

TEST(CaptureRunSlow, VideoOnlyRunLeavesNoTemporaryWavOnAnyWayOut) {
    if (!HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const StopCase cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGKILL, -1}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.signal);
        TempDir tmp;
        const std::string scratch = tmp.path + "/tmp";
        mkdir(scratch.c_str(), 0700);
        const pid_t child = StartIntro({"--video", tmp.path + "/show.mkv", "--fps", "25", "--seconds", "300"},
                                       tmp.path + "/stderr", {"TMPDIR=" + scratch});
        ASSERT_GT(child, 0);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!HasStartedFfmpeg(child) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        kill(child, c.signal);
        EXPECT_EQ(WaitIntro(child), c.exitCode);
        EXPECT_TRUE(ListDirectory(scratch).empty()) << "the temporary WAV is gone";
        // A stop before the first frame is done (a loaded machine) writes no
        // video, and the summary says so; a later one writes the frames done.
        const std::string said = ReadFileBytes(tmp.path + "/stderr");
        const bool noFrameDone = said.find("capture stopped after 0 of") != std::string::npos;
        if (noFrameDone) {
            EXPECT_NE(said.find("written: nothing"), std::string::npos) << said;
        }
        std::vector<std::string> expected = {"stderr", "tmp"};
        if (c.signal != SIGKILL && !noFrameDone) expected.insert(expected.begin(), "show.mkv");
        EXPECT_EQ(ListDirectory(tmp.path), expected) << "no temporary video either\n" << said;
    }
}

TEST(CaptureRun, NextCaptureRemovesWhatAKilledOneLeftAndSaysSo) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    mkdir(dir.c_str(), 0755);
    // Named as a capture names its unfinished files, by a process long gone.
    const std::string leftover = dir + "/.quenmar-capture-99999999-00112233aabbccdd";
    std::ofstream(leftover) << "half a frame";
    const ProgramRun run = RunIntro({"--capture", dir, "--fps", "10", "--seconds", "0.2"});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    EXPECT_NE(run.errorText.find("removed 1 unfinished file left in " + dir), std::string::npos) << run.errorText;
    ExpectCaptureFiles(dir, 2);
}

}  // namespace
