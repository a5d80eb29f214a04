// A .mkv's segments joined while others are still drawn: the same bytes as
// the join after the drawing whatever order the segments are written in, and
// never a shorter video taken for the whole one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/draw/segments.h"
#include "capture/files/output_file.h"
#include "capture/video/output_kinds.h"
#include "capture/running_join.h"
#include "capture/video/video_encoder.h"
#include "capture/files/wav_writer.h"
#include "support/capture_files.h"

namespace {

const OutputKind* Mkv() { return OutputKindForPath("v.mkv"); }

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int kFramesPerSegment = 10;
constexpr int kSegments = 3;
constexpr FrameRate kRate = {25, 1};

// Three small FFV1 segments, each frame its own shade, and the WAV of their
// length; all scratch files in the test's folder.
struct JoinFixture {
    TempDir tmp;
    std::string ffmpeg = FindFfmpeg();
    std::vector<OutputFile> segments;
    OutputFile wav = {-1, -1, "", ""};
    OutputFile track = {-1, -1, "", ""};
    OutputFile video = {-1, -1, "", ""};

    OutputFile Scratch() {
        OutputFile file = {-1, -1, "", ""};
        EXPECT_EQ(CreateScratchFile(&file, tmp.path), 0);
        return file;
    }

    void Make() {
        for (int s = 0; s < kSegments; ++s) {
            segments.push_back(Scratch());
            VideoEncoder encoder = {};
            const VideoSettings settings = {ffmpeg.c_str(), segments.back().fd, Mkv(),
                                            kRate,          kWidth,             kHeight,
                                            1};
            ASSERT_EQ(StartVideoEncoder(&encoder, &settings), 0);
            std::vector<uint8_t> frame(static_cast<size_t>(kWidth * kHeight * 4));
            for (int k = 0; k < kFramesPerSegment; ++k) {
                for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + (s * 10 + k) * 13);
                ASSERT_EQ(WriteVideoFrame(&encoder, frame.data(), frame.size()), 0);
            }
            ASSERT_EQ(FinishVideoEncoder(&encoder), 0);
        }
        wav = Scratch();
        WavFile pcmFile = {};
        ASSERT_EQ(CreateWav(&pcmFile, dup(wav.fd), 48000), 0);
        const size_t samples = 48000 * kSegments * kFramesPerSegment / kRate.numerator;
        std::vector<int16_t> pcm(samples * 2);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 97) % 20000 - 10000);
        ASSERT_EQ(WriteWavFrames(&pcmFile, pcm.data(), samples), 0);
        ASSERT_EQ(FinishWav(&pcmFile), 0);
        track = Scratch();
        video = Scratch();
    }

    std::vector<int> SegmentFds() const {
        std::vector<int> fds;
        for (const OutputFile& segment : segments) fds.push_back(segment.fd);
        return fds;
    }

    // The join after the drawing, from the encoded track: what the running one must equal.
    std::string JoinedAfterwards() {
        OutputFile list = Scratch();
        std::vector<std::string> urls;
        for (const int fd : SegmentFds()) urls.push_back("file:" + DescriptorPath(fd));
        const std::string text = SegmentListText(urls);
        EXPECT_EQ(write(list.fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        OutputFile out = Scratch();
        EXPECT_EQ(JoinVideoSegments(ffmpeg.c_str(), *Mkv(), list.fd, SegmentFds(), track.fd, 1,
                                    out.fd),
                  0);
        return ReadFileBytes(DescriptorPath(out.fd));
    }

    VideoEncoder sound = {};
    int StartJoin() {
        EXPECT_EQ(StartSoundEncoder(&sound, ffmpeg.c_str(), *Mkv(), wav.fd, track.fd), 0);
        const RunningJoinSettings settings = {ffmpeg.c_str(), Mkv(), SegmentFds(),
                                              &sound,         track.fd,                  video.fd};
        return StartRunningJoin(settings);
    }

    ~JoinFixture() {
        for (OutputFile& segment : segments) DiscardOutputFile(&segment);
        DiscardOutputFile(&wav);
        DiscardOutputFile(&track);
        DiscardOutputFile(&video);
    }
};

// The capture's children still running or unreaped.
std::string ChildrenOfThisProcess() {
    std::string all;
    for (const std::string& task : ListDirectory("/proc/self/task")) {
        std::ifstream in("/proc/self/task/" + task + "/children");
        std::string pid;
        while (in >> pid) all += pid + " ";
    }
    return all;
}

TEST(RunningJoin, SegmentsWrittenOutOfOrderGiveTheBytesOfTheJoinAfterwards) {
    JoinFixture f;
    if (f.ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_NO_FATAL_FAILURE(f.Make());
    ASSERT_EQ(f.StartJoin(), 0);
    // The last first; the first only once the join has had time to wait on it.
    SegmentWritten(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SegmentWritten(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SegmentWritten(1);
    int soundEncoded = 0;
    ASSERT_EQ(FinishRunningJoin(&soundEncoded), 0);
    EXPECT_EQ(soundEncoded, 1);
    EXPECT_EQ(ChildrenOfThisProcess(), "");
    const std::string joined = ReadFileBytes(DescriptorPath(f.video.fd));
    const std::string afterwards = f.JoinedAfterwards();
    ASSERT_GT(afterwards.size(), 1000u);
    EXPECT_TRUE(joined == afterwards) << joined.size() << " bytes against " << afterwards.size();
}

TEST(RunningJoin, ASegmentNeverWrittenIsNoVideoAndAnAbandonedJoinLeavesNoChild) {
    JoinFixture f;
    if (f.ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_NO_FATAL_FAILURE(f.Make());
    // Segment 1 missing: the join must not end at the gap and call that the video.
    ASSERT_EQ(f.StartJoin(), 0);
    SegmentWritten(0);
    SegmentWritten(2);
    int soundEncoded = 0;
    EXPECT_EQ(FinishRunningJoin(&soundEncoded), 1);
    EXPECT_EQ(soundEncoded, 1) << "the sound track is still good for the join afterwards";
    EXPECT_EQ(ChildrenOfThisProcess(), "");

    // Abandoned at once, while the sound may still be encoded, and later,
    // with the join waiting on a segment.
    for (const int waitMs : {0, 300}) {
        SCOPED_TRACE(waitMs);
        ASSERT_EQ(f.StartJoin(), 0);
        SegmentWritten(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        AbandonRunningJoin();
        EXPECT_EQ(ChildrenOfThisProcess(), "") << "no ffmpeg is left running or unreaped";
        EXPECT_EQ(f.sound.child, 0);
    }
}

}  // namespace
