// --size WxH: the 640x480 picture scaled into larger frames as the desktop's
// sharp scaling shows it, black around, and the sizes a capture refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/draw/frame_pipeline.h"
#include "capture/video/output_kinds.h"
#include "support/capture_files.h"

namespace {

struct RefusedSize {
    std::vector<std::string> args;
    const char* said;  // part of the one line of the message
};

TEST(CaptureSize, RefusedSizesExit64WithOneLineSayingWhy) {
    const RefusedSize cases[] = {
        {{"--capture", "@", "--size", "639x480"}, "smaller than the show's 640x480 picture"},
        {{"--capture", "@", "--size", "1920x479"}, "smaller than the show's 640x480 picture"},
        {{"--capture", "@", "--size", "7681x4320"}, "larger than a capture makes (7680x4320 at most)"},
        {{"--video", "@/a.mkv", "--size", "7680x4321"}, "larger than a capture makes (7680x4320 at most)"},
        {{"--video", "@/a.mp4", "--size", "1441x1080"}, "has an odd width, which H.264 in .mp4"},
        {{"--size", "1440x1081", "--video", "@/a.mp4"}, "has an odd height, which H.264 in .mp4"},
        {{"--capture", "@", "--size", "1920"}, "is not a frame size (WxH"},
        {{"--capture", "@", "--size", "1920x-1080"}, "is not a frame size (WxH"},
        {{"--capture", "@", "--size", "x1080"}, "is not a frame size (WxH"},
        {{"--size", "1920x1080"}, "--size needs --capture DIR or --video FILE"},
        {{"--capture", "@", "--size", "800x600", "--size", "800x600"}, "--size is given twice"},
    };
    for (const RefusedSize& c : cases) {
        TempDir tmp;
        std::vector<std::string> args = c.args;
        std::string shown;
        for (std::string& arg : args) {
            if (arg[0] == '@') arg = tmp.path + "/out" + arg.substr(1);
            shown += " " + arg;
        }
        SCOPED_TRACE(shown);
        const ProgramRun run = RunIntro(args);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_NE(run.errorText.find(c.said), std::string::npos) << run.errorText;
        EXPECT_EQ(std::count(run.errorText.begin(), run.errorText.end(), '\n'), 1) << run.errorText;
        EXPECT_TRUE(ListDirectory(tmp.path).empty()) << "nothing is made for a refused size";
    }
}

// What the pipeline holds at sizes up to the largest: as many encoders and
// frames as the threads want while they fit the budget, never fewer than one
// encoder and two frames.
TEST(CaptureSize, FramesInFlightFollowTheByteBudget) {
    struct PoolCase {
        int32_t width, height;
        bool png;
        const char* video;  // the video's file name; null: none
    };
    const PoolCase cases[] = {
        {640, 480, true, nullptr},       {640, 480, true, "v.mkv"},     {640, 480, false, "v.mp4"},
        {1920, 1080, true, "v.mkv"},     {1920, 1080, false, "v.mp4"},  {3840, 2160, true, nullptr},
        {7680, 4320, true, "v.mkv"},     {7680, 4320, false, "v.mp4"},
    };
    VideoEncoder encoder = {0, -1, nullptr};
    for (const PoolCase& c : cases) {
        for (const int threads : {2, 10, 12}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " threads " +
                         std::string(" video ") + (c.video != nullptr ? c.video : "none"));
            const bool video = c.video != nullptr;
            // Only sized, never started: any descriptor stands for the frame folder.
            const PipelineSettings settings = {c.png ? 0 : -1, video ? &encoder : nullptr, OutputKindForPath(c.video),
                                               threads, c.width, c.height, 0, 0};
            const int workers = FramePipelineWorkers(settings);
            const size_t slots = FramePipelineSlots(settings);
            const size_t slotBytes = FramePipelineSlotBytes(settings);
            const size_t encoderBytes = PngEncoderBytes(settings);
            const int wantedWorkers = c.png ? threads : std::min(threads, 3);
            const size_t wanted = static_cast<size_t>(wantedWorkers + (video ? 1 : 0)) * 2 + 2;
            EXPECT_GE(workers, 1);
            EXPECT_LE(workers, wantedWorkers);
            EXPECT_GE(slots, 2u);
            EXPECT_LE(slots, wanted);
            EXPECT_EQ(FramePipelineBytes(settings), slots * slotBytes + static_cast<size_t>(workers) * encoderBytes);
            EXPECT_LE(FramePipelineBytes(settings), std::max(kFramePipelineBudget, encoderBytes + 2 * slotBytes));
            if (c.width == 640) {
                EXPECT_EQ(workers, wantedWorkers) << "the default size keeps every thread";
                EXPECT_EQ(slots, wanted);
            }
        }
    }
}

PngImage Frame(const std::string& dir, int index) {
    PngImage png;
    EXPECT_TRUE(ReadPng(FramePathIn(dir, index), &png)) << dir;
    return png;
}

const unsigned char* Pixel(const PngImage& png, int x, int y) {
    return &png.rgb[(static_cast<size_t>(y) * static_cast<size_t>(png.width) + static_cast<size_t>(x)) * 3];
}

class CaptureSizeFrames : public ::testing::Test {
protected:
    // The last credits page, the transition flash and the swarm, at 1 fps.
    static constexpr int kFrames = 30;
    static void SetUpTestSuite() {
        tmp = new TempDir();
        for (const char* size : {"640x480", "1280x960", "1440x1080", "1920x1080"}) {
            const ProgramRun run =
                RunIntro({"--capture", tmp->path + "/" + size, "--size", size, "--fps", "1", "--seconds", "30"});
            ASSERT_EQ(run.exitCode, 0) << run.errorText;
        }
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    static std::string Dir(const char* size) { return tmp->path + "/" + size; }
    static TempDir* tmp;
};

TempDir* CaptureSizeFrames::tmp = nullptr;

TEST_F(CaptureSizeFrames, WholeFactorIsEachPixelAsASquareBlock) {
    for (const int k : {22, 29}) {
        SCOPED_TRACE(k);
        const PngImage small = Frame(Dir("640x480"), k);
        const PngImage large = Frame(Dir("1280x960"), k);
        ASSERT_EQ(small.width, 640);
        ASSERT_EQ(large.width, 1280);
        ASSERT_EQ(large.height, 960);
        int differing = 0;
        for (int y = 0; y < 960; ++y) {
            for (int x = 0; x < 1280; ++x) {
                differing += std::equal(Pixel(large, x, y), Pixel(large, x, y) + 3, Pixel(small, x / 2, y / 2)) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// 1920x1080: the picture at 1440x1080 from x 240, black bars either side,
// and inside it the same pixels as a 1440x1080 capture.
TEST_F(CaptureSizeFrames, WideFrameIsThePictureBetweenBlackBars) {
    const int k = 29;
    const PngImage wide = Frame(Dir("1920x1080"), k);
    const PngImage fitting = Frame(Dir("1440x1080"), k);
    ASSERT_EQ(wide.width, 1920);
    ASSERT_EQ(wide.height, 1080);
    ASSERT_EQ(fitting.width, 1440);
    ASSERT_EQ(fitting.height, 1080);
    int litInBars = 0;
    int differing = 0;
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            const unsigned char* p = Pixel(wide, x, y);
            if (x < 240 || x >= 1680) {
                litInBars += p[0] != 0 || p[1] != 0 || p[2] != 0 ? 1 : 0;
            } else {
                differing += std::equal(p, p + 3, Pixel(fitting, x - 240, y)) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(litInBars, 0);
    EXPECT_EQ(differing, 0);
    // The picture reaches the bars' edges: its own first and last columns are not all black.
    int litEdge = 0;
    for (int y = 200; y < 880; ++y) litEdge += Pixel(wide, 240, y)[1] > 8 && Pixel(wide, 1679, y)[1] > 8 ? 1 : 0;
    EXPECT_GT(litEdge, 300);
}

// 1440x1080 is 2.25x: the picture doubled with nearest pixels, then filtered
// linearly from 1280x960, as the sharp scaling does. Computed here from the
// 640x480 frame, within the rounding of the GL's filter.
TEST_F(CaptureSizeFrames, FittingFrameIsTheSharpScalingOfThePicture) {
    for (const int k : {22, 29}) {
        SCOPED_TRACE(k);
        const PngImage small = Frame(Dir("640x480"), k);
        const PngImage large = Frame(Dir("1440x1080"), k);
        ASSERT_EQ(small.width, 640);
        ASSERT_EQ(large.width, 1440);
        // The doubled picture, its edges repeated as the filter repeats them.
        // (Linear filtering treats rows top-down and bottom-up alike.)
        const auto doubled = [&](int x, int y, int c) {
            return static_cast<double>(Pixel(small, std::clamp(x, 0, 1279) / 2, std::clamp(y, 0, 959) / 2)[c]);
        };
        int worst = 0;
        double total = 0;
        for (int y = 0; y < 1080; ++y) {
            const double fy = (y + 0.5) * 960.0 / 1080.0 - 0.5;
            const int y0 = static_cast<int>(std::floor(fy));
            const double wy = fy - y0;
            for (int x = 0; x < 1440; ++x) {
                const double fx = (x + 0.5) * 1280.0 / 1440.0 - 0.5;
                const int x0 = static_cast<int>(std::floor(fx));
                const double wx = fx - x0;
                for (int c = 0; c < 3; ++c) {
                    const double v = (1 - wy) * ((1 - wx) * doubled(x0, y0, c) + wx * doubled(x0 + 1, y0, c)) +
                                     wy * ((1 - wx) * doubled(x0, y0 + 1, c) + wx * doubled(x0 + 1, y0 + 1, c));
                    const int gap = std::abs(static_cast<int>(std::lround(v)) - Pixel(large, x, y)[c]);
                    worst = std::max(worst, gap);
                    total += gap;
                }
            }
        }
        EXPECT_LE(worst, 2);
        EXPECT_LT(total / (1440.0 * 1080 * 3), 0.1);
    }
}

}  // namespace
