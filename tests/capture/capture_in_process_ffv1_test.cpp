// A .mkv segment encoded in the capture's own process: the bytes an ffmpeg
// child writes from the same frames, and a segment that cannot be written is
// never reported as done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "capture/video/in_process_ffv1.h"
#include "capture/video/output_kinds.h"
#include "capture/video/video_encoder.h"
#include "support/capture_files.h"

namespace {

// A build without ffmpeg's library headers sends every segment to ffmpeg.
#ifdef QUENMAR_IN_PROCESS_FFV1
constexpr bool kEncoderHere = true;
#else
constexpr bool kEncoderHere = false;
#endif

struct SegmentCase {
    int32_t width;
    int32_t height;
    FrameRate rate;
    int frames;
    int hold;  // each picture held for this many frames, as the show often does
};

// Frames with detail the encoder must keep, every pixel its own value; one
// picture differs from the next in its last pixel alone, so a repeat must be
// the whole frame the same.
std::vector<uint8_t> Frame(const SegmentCase& c, int index) {
    const int k = index / c.hold;
    std::vector<uint8_t> frame(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>(i * 7 + i / 611);
    frame[frame.size() - 4] = static_cast<uint8_t>(k * 13);
    return frame;
}

// The segment of these frames, encoded here (1) or by an ffmpeg child (0).
std::string Encode(const SegmentCase& c, int inThisProcess, const std::string& path) {
    const std::string ffmpeg = FindFfmpeg();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    // Whoever else holds the file moves its shared offset: the encoder here
    // must write at offsets of its own, from the start, as the child does.
    lseek(fd, 12345, SEEK_SET);
    const VideoSettings settings = {ffmpeg.c_str(), fd,           OutputKindForPath("v.mkv"), c.rate, c.width,
                                    c.height,       inThisProcess};
    VideoEncoder encoder = {};
    EXPECT_EQ(StartVideoEncoder(&encoder, &settings), 0);
    EXPECT_EQ(encoder.here != nullptr, inThisProcess != 0) << "encoded here only when asked, and then always";
    for (int k = 0; k < c.frames; ++k) {
        const std::vector<uint8_t> frame = Frame(c, k);
        EXPECT_EQ(WriteVideoFrame(&encoder, frame.data(), frame.size()), 0);
    }
    EXPECT_EQ(FinishVideoEncoder(&encoder), 0);
    close(fd);
    return ReadFileBytes(path);
}

TEST(InProcessFfv1, SegmentIsTheBytesFfmpegWrites) {
    if (!kEncoderHere) GTEST_SKIP() << "built without ffmpeg's library headers";
    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const SegmentCase cases[] = {
        {64, 48, {25, 1}, 10, 1},
        {640, 480, {30000, 1001}, 7, 3},  // a rate whose frames fall between milliseconds
        {1920, 1080, {60, 1}, 2, 1},
    };
    TempDir tmp;
    for (const SegmentCase& c : cases) {
        const std::string name = tmp.path + "/" + std::to_string(c.width) + "-" + std::to_string(c.rate.numerator);
        const std::string here = Encode(c, 1, name + "-here.mkv");
        const std::string child = Encode(c, 0, name + "-child.mkv");
        ASSERT_GT(child.size(), 1000u) << name;
        EXPECT_TRUE(here == child) << name << ": " << here.size() << " bytes here, " << child.size() << " by ffmpeg";
    }
}

// The encoder here reserves a zero-filled worst-case packet of 148 bytes a
// pixel: large frames go to an ffmpeg child, so that a drawing process keeps
// its memory. The sizes a capture is commonly made at stay here.
TEST(InProcessFfv1, LargeFramesGoToFfmpeg) {
    const struct {
        int32_t width;
        int32_t height;
        bool here;
    } cases[] = {
        {640, 480, true},    {1920, 1080, true},  {2048, 1152, true},
        {2560, 1440, false}, {3840, 2160, false}, {7680, 4320, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InProcessFfv1Fits(c.width, c.height), c.here) << c.width << "x" << c.height;
    }
    // libavcodec's packet stops at 2 GiB; the two frames come on top.
    const size_t frame = size_t{7680} * 4320 * 4;
    EXPECT_EQ(InProcessFfv1Bytes(7680, 4320), size_t{2147483647} - 96 + 2 * frame);
}

TEST(InProcessFfv1, SegmentOnAFullDiskFails) {
    if (!kEncoderHere) GTEST_SKIP() << "built without ffmpeg's library headers";
    const SegmentCase c = {640, 480, {60, 1}, 3, 1};
    TempDir tmp;
    const std::string path = tmp.path + "/segment.mkv";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const VideoSettings onDisk = {"", fd, OutputKindForPath("v.mkv"), c.rate, c.width, c.height, 1};
    InProcessFfv1* usable = StartInProcessFfv1(onDisk);
    ASSERT_NE(usable, nullptr) << "ffmpeg's libraries are not on this machine";
    AbortInProcessFfv1(usable);
    close(fd);

    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const VideoSettings settings = {"", full, OutputKindForPath("v.mkv"), c.rate, c.width, c.height, 1};
    InProcessFfv1* encoder = StartInProcessFfv1(settings);
    // The header may already fail; if not, a frame or the end must.
    int failed = encoder == nullptr ? 1 : 0;
    for (int k = 0; encoder != nullptr && failed == 0 && k < c.frames; ++k) {
        const std::vector<uint8_t> frame = Frame(c, k);
        failed = EncodeInProcessFfv1(encoder, frame.data(), frame.size());
    }
    if (encoder != nullptr) {
        if (failed == 0) {
            failed = FinishInProcessFfv1(encoder);
        } else {
            AbortInProcessFfv1(encoder);
        }
    }
    EXPECT_EQ(failed, 1);
    close(full);
}

}  // namespace

// Under a limit on the address space, a capture that runs out of memory
// says so in a line of its own and exits 1: the encoder here names an
// allocation that failed as such, not as ffmpeg's, and a failure nothing
// catches (a thread that cannot start, an allocation) does not abort.
TEST(InProcessFfv1, OutOfMemoryIsSaidAndExitsOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: a program under it cannot start "
                    "within a limit on it";
#endif
    if (!kEncoderHere) GTEST_SKIP() << "built without ffmpeg's library headers";
    if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    const struct {
        const char* kilobytes;
        const char* output;  // under the test's folder
        const char* size;
        const char* said;    // "" for any line of ours
    } cases[] = {
        // The encoder here reserves an FFV1 packet of 307 MB for 1920x1080, the
        // last large allocation: within about 1.1 to 1.5 GB of address space
        // (LP_NUM_THREADS=2, on 2 cores or 15) it is the one that fails.
        {"1300000", "--video=show.mkv", "1920x1080", "quenmar-intro: out of memory while encoding"},
        // Frames of 7680x4320 that do not fit (today: an uncaught bad_alloc).
        {"1000000", "--capture=frames", "7680x4320", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kilobytes);
        TempDir tmp;
        int code = -1;
        const std::string output = std::string(c.output).replace(std::string(c.output).find('=') + 1, 0, tmp.path + "/");
        const std::string said = RunAndRead(
            {"sh", "-c",
             std::string("ulimit -v ") + c.kilobytes + "; LP_NUM_THREADS=2 exec " + QUENMAR_BINARY + " " + output +
                 " --fps 1 --seconds 2 --jobs 1 --size " + c.size + " 2>&1"},
            &code);
        EXPECT_EQ(code, 1) << said;
        EXPECT_NE(said.find(c.said[0] != '\0' ? c.said : "quenmar-intro: "), std::string::npos) << said;
        EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
        EXPECT_EQ(said.find("ffmpeg stopped taking frames"), std::string::npos) << said;
    }
}
