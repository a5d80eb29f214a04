// The .mp4's pictures are what its tags say: studio-range Y'CbCr by the BT.601
// matrix below 720 rows and BT.709 from 720, converted by the capture itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/video/yuv_frame.h"
#include "support/capture_files.h"

namespace {

// Kept as unrounded doubles so that averages over a patch can be compared to a fraction of a code
// value.
struct Ycc {
    double y, cb, cr;
};

// The textbook conversion, in floating point.
Ycc Expected(double r, double g, double b, YuvMatrix matrix) {
    // Green's weight is what remains, 1 - kr - kb, so the three add up to 1 and white reaches full
    // luma.
    const double kr = matrix == YuvMatrix::kBt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::kBt709 ? 0.0722 : 0.114;
    const double luma = (kr * r + (1 - kr - kb) * g + kb * b) / 255.0;
    // Luma spans 219 steps up from 16, chroma 224 steps centred on 128. Dividing by 2 * (1 - kb)
    // or 2 * (1 - kr) scales each colour difference to at most half either way. Pure red by
    // BT.601: luma 0.299, so y = 16 + 65.5 = 81.5, cb = 128 - 37.8 = 90.2 and cr = 128 + 112 =
    // 240.
    return {16 + 219 * luma, 128 + 224 * (b / 255.0 - luma) / (2 * (1 - kb)),
            128 + 224 * (r / 255.0 - luma) / (2 * (1 - kr))};
}

// The expected values are whole numbers because the converter's output bytes are compared with
// them exactly, without a tolerance.
struct PureColour {
    uint8_t r, g, b;
    YuvMatrix matrix;
    int y, cb, cr;  // as the standards' tables give them
};

// Also the case's name: the colour and the matrix.
void PrintTo(const PureColour& c, std::ostream* out) {
    *out << "R" << int{c.r} << "G" << int{c.g} << "B" << int{c.b} << (c.matrix == YuvMatrix::kBt601 ? "Bt601" : "Bt709");
}

class CaptureYuv : public ::testing::TestWithParam<PureColour> {};

TEST_P(CaptureYuv, FlatColourGivesTheStandardsValues) {
    const PureColour c = GetParam();
    // 4x2 is small but still has two chroma samples in each plane, so the start of Cr differs from
    // the second Cb sample.
    const int32_t w = 4;
    const int32_t h = 2;
    std::vector<uint8_t> frame(static_cast<size_t>(w * h * 4));
    // Four bytes a pixel; the fourth keeps the zero the vector was filled with.
    for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = c.r;
        frame[i + 1] = c.g;
        frame[i + 2] = c.b;
    }
    std::vector<uint8_t> out(YuvFrameBytes(w, h));
    ToYuv420(frame.data(), w, h, c.matrix, out.data());
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], c.y);
    // The planes follow one another: 8 luma bytes at 0 to 7, then 2 of Cb at 8 and 9, then 2 of Cr
    // from 10, which is w * h + 2.
    EXPECT_EQ(out[static_cast<size_t>(w * h)], c.cb);
    EXPECT_EQ(out[static_cast<size_t>(w * h + 2)], c.cr);
}

// Black and white must come out with neutral chroma, 128, and the primaries push chroma to its
// limit of 240. Each primary appears under both matrices, so the generated names need the matrix
// to stay unique.
INSTANTIATE_TEST_SUITE_P(
    Colours, CaptureYuv,
    ::testing::Values(PureColour{0, 0, 0, YuvMatrix::kBt601, 16, 128, 128},
                      PureColour{255, 255, 255, YuvMatrix::kBt601, 235, 128, 128},
                      PureColour{255, 0, 0, YuvMatrix::kBt601, 81, 90, 240},
                      PureColour{0, 255, 0, YuvMatrix::kBt601, 145, 54, 34},
                      PureColour{0, 0, 255, YuvMatrix::kBt601, 41, 240, 110},
                      PureColour{255, 0, 0, YuvMatrix::kBt709, 63, 102, 240},
                      PureColour{0, 255, 0, YuvMatrix::kBt709, 173, 42, 26},
                      PureColour{0, 0, 255, YuvMatrix::kBt709, 32, 240, 118}),
    ::testing::PrintToStringParamName());

// 719 and 720 pin the exact row where the matrix changes.
TEST(CaptureYuv, MatrixFollowsTheHeight) {
    EXPECT_EQ(MatrixForHeight(480), YuvMatrix::kBt601);
    EXPECT_EQ(MatrixForHeight(719), YuvMatrix::kBt601);
    EXPECT_EQ(MatrixForHeight(720), YuvMatrix::kBt709);
    EXPECT_EQ(MatrixForHeight(1080), YuvMatrix::kBt709);
}

// The && makes the shell fail when either tool is absent, and code starts at -1 so that success
// has to be reported.
bool HasFfmpeg() {
    int code = -1;
    RunAndRead({"sh", "-c", "command -v ffmpeg && command -v ffprobe"}, &code);
    return code == 0;
}

// One tag serves for three ffprobe fields, since matrix, primaries and transfer carry the same
// name in both cases.
struct TaggedSize {
    const char* size;  // --size
    int width, height;
    YuvMatrix matrix;
    const char* tag;   // ffprobe's name for the matrix, primaries and transfer
};

// Also the case's name.
void PrintTo(const TaggedSize& c, std::ostream* out) { *out << "Size" << c.size; }

class CaptureVideoColour : public ::testing::TestWithParam<TaggedSize> {};

// A decoded patch of the real show: the captured PNG's colours, converted by
// the textbook formula of the tagged matrix, against the planes ffmpeg decodes
// from the .mp4 of the same run. The patch is the flat 16x16 block where BT.601
// and BT.709 differ most, so a wrong matrix cannot pass for the right one.
TEST_P(CaptureVideoColour, DecodedPatchFollowsTheTaggedMatrix) {
    if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const TaggedSize c = GetParam();
    TempDir tmp;
    const std::string video = tmp.path + "/show.mp4";
    // One run writes both the PNGs and the video, so the two can be compared frame by frame. 40
    // seconds at 1 fps make frames 0 to 39.
    const ProgramRun run = RunIntro(
        {"--capture", tmp.path + "/f", "--video", video, "--fps", "1", "--seconds", "40", "--size", c.size});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    const std::string tags = RunAndRead({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=width,height,color_range,color_space,color_primaries,color_transfer",
                                         "-of", "default=nw=1", video});
    const std::string tag = c.tag;
    // The newline closes the value: without it "width=640" would also match "width=6400".
    EXPECT_NE(tags.find("width=" + std::to_string(c.width) + "\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("height=" + std::to_string(c.height) + "\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("color_range=tv"), std::string::npos) << tags;
    EXPECT_NE(tags.find("color_space=" + tag + "\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("color_primaries=" + tag + "\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("color_transfer=" + tag + "\n"), std::string::npos) << tags;

    const int last = 39;
    PngImage png;
    ASSERT_TRUE(ReadPng(FramePathIn(tmp.path + "/f", last), &png));
    // The backslash reaches ffmpeg and keeps the comma inside eq() from being read as the
    // separator between two filters. Asking for yuv420p yields the planes themselves, with no trip
    // through RGB that would bring in another matrix.
    const std::string raw = RunAndRead({"ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\," +
                                        std::to_string(last) + ")", "-frames:v", "1", "-f", "rawvideo",
                                        "-pix_fmt", "yuv420p", "-"});
    const int w = png.width;
    const int h = png.height;
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    // The plane offsets below rely on this size: full luma and two quarter-size chroma planes,
    // 460800 bytes for 640x480.
    ASSERT_EQ(raw.size(), static_cast<size_t>(w * h * 3 / 2));

    int bestX = -1;
    int bestY = -1;
    double bestGap = 0;
    Ycc bestTagged = {};
    const YuvMatrix other = c.matrix == YuvMatrix::kBt709 ? YuvMatrix::kBt601 : YuvMatrix::kBt709;
    // Blocks start at multiples of 16, so they halve exactly onto 8x8 chroma blocks. A partial
    // block at an edge is passed over, such as the last 8 of 1080 rows.
    for (int by = 0; by + 16 <= h; by += 16) {
        for (int bx = 0; bx + 16 <= w; bx += 16) {
            double sum[3] = {0, 0, 0};
            double sq[3] = {0, 0, 0};
            for (int y = by; y < by + 16; ++y) {
                for (int x = bx; x < bx + 16; ++x) {
                    for (int k = 0; k < 3; ++k) {
                        const double v = png.rgb[static_cast<size_t>((y * w + x) * 3 + k)];
                        sum[k] += v;
                        sq[k] += v * v;
                    }
                }
            }
            bool flat = true;
            // Variance as the mean of the squares less the square of the mean, over 256 pixels.
            // Below 4 means a standard deviation under 2 in each channel, so the block's mean
            // colour stands for all of it.
            for (int k = 0; k < 3; ++k) flat = flat && sq[k] / 256 - (sum[k] / 256) * (sum[k] / 256) < 4.0;
            if (!flat) continue;
            const Ycc a = Expected(sum[0] / 256, sum[1] / 256, sum[2] / 256, c.matrix);
            const Ycc b = Expected(sum[0] / 256, sum[1] / 256, sum[2] / 256, other);
            // The matrices agree on greys, where this is about zero, and part on saturated
            // colours.
            const double gap = std::fabs(a.y - b.y) + std::fabs(a.cb - b.cb) + std::fabs(a.cr - b.cr);
            if (gap > bestGap) {
                bestGap = gap;
                bestX = bx;
                bestY = by;
                bestTagged = a;
            }
        }
    }
    ASSERT_GE(bestX, 0) << "no flat patch in the frame";
    // A gap above 6 leaves the final check a tolerance of more than 2, summed over the three
    // components, for coding loss.
    ASSERT_GT(bestGap, 6.0) << "no patch where the matrices differ";
    double y = 0;
    double cb = 0;
    double cr = 0;
    // Plain char may be signed, which would turn samples above 127 negative.
    const auto* planes = reinterpret_cast<const unsigned char*>(raw.data());
    for (int py = bestY; py < bestY + 16; ++py) {
        for (int px = bestX; px < bestX + 16; ++px) y += planes[py * w + px];
    }
    // Chroma has half the columns and half the rows, so position and size are halved. At 640x480,
    // Cb starts at byte 307200 and Cr at 384000.
    for (int py = bestY / 2; py < bestY / 2 + 8; ++py) {
        for (int px = bestX / 2; px < bestX / 2 + 8; ++px) {
            cb += planes[w * h + py * (w / 2) + px];
            cr += planes[w * h + (w / 2) * (h / 2) + py * (w / 2) + px];
        }
    }
    y /= 256;
    cb /= 64;
    cr /= 64;
    const double error = std::fabs(y - bestTagged.y) + std::fabs(cb - bestTagged.cb) + std::fabs(cr - bestTagged.cr);
    // Within a third of the gap from the tagged matrix, the decoded colour is necessarily more
    // than two thirds of it from the other one.
    EXPECT_LT(error, bestGap / 3) << "patch at " << bestX << "," << bestY << ": decoded " << y << " " << cb << " "
                                  << cr << ", the tagged matrix says " << bestTagged.y << " " << bestTagged.cb << " "
                                  << bestTagged.cr;
}

// 640x480 is BT.601; --size 1920x1080 has 720 rows or more and so is BT.709.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptureVideoColour,
                         ::testing::Values(TaggedSize{"640x480", 640, 480, YuvMatrix::kBt601, "smpte170m"},
                                           TaggedSize{"1920x1080", 1920, 1080, YuvMatrix::kBt709, "bt709"}),
                         ::testing::PrintToStringParamName());

}  // namespace
