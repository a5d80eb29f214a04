// --fade and --overwrite: a capture that ends on black and silence, and a
// folder that never mixes two captures.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/draw/fade.h"
#include "support/capture_files.h"

namespace {

// Checks the fade's gain on its own, then in whole captures, and then what happens to a folder
// that already holds one. The gain cases fix the arithmetic that the capture test relies on, since
// that test computes its expected pixels and samples with the same function. It captures the show
// twice, with and without a fade, and compares the two.
struct GainCase {
    // Positions count from zero, and all three share one unit: picture frames or sample frames.
    uint64_t at, total, fadeLength;
    uint32_t gain;
};

// Also the case's name: the position, the length and the fade's length.
void PrintTo(const GainCase& c, std::ostream* out) {
    *out << "At" << c.at << "Of" << c.total << "Fade" << c.fadeLength;
}

class CaptureFadeGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(CaptureFadeGain, FallsInEqualStepsOverTheLastPositions) {
    const GainCase c = GetParam();
    EXPECT_EQ(FadeGain(c.at, c.total, c.fadeLength), c.gain);
}

// The expected gain is the positions left, total minus at, over the fade's length, capped at full:
// at 21 of 30 with a fade of 10 it is 9/10. A fade longer than the whole starts partway down, 4/8
// at position 0 of 4. The printed text becomes the test name, so no two cases may share all three
// numbers.
INSTANTIATE_TEST_SUITE_P(Positions, CaptureFadeGain,
                         ::testing::Values(GainCase{0, 30, 0, kFullGain}, GainCase{29, 30, 0, kFullGain},
                                           GainCase{19, 30, 10, kFullGain}, GainCase{20, 30, 10, kFullGain},
                                           GainCase{21, 30, 10, 9 * kFullGain / 10},
                                           GainCase{29, 30, 10, kFullGain / 10}, GainCase{0, 4, 8, kFullGain / 2},
                                           GainCase{30, 30, 10, 0}),
                         ::testing::PrintToStringParamName());

// Reads in binary so that no byte is translated; a file that cannot be opened gives an empty
// string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CaptureFade, LastSecondsFadeAndNothingBeforeThemChanges) {
    TempDir tmp;
    const std::string plain = tmp.path + "/plain";
    const std::string faded = tmp.path + "/faded";
    ASSERT_EQ(RunIntro({"--capture", plain, "--fps", "10", "--seconds", "28"}).exitCode, 0);
    const ProgramRun run = RunIntro({"--capture", faded, "--fps", "10", "--seconds", "28", "--fade", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    // 28 seconds at 10 frames a second are 280 frames, and a fade of one second covers 270 to 279.
    // Every thirtieth frame before that must be the same file.
    for (int k = 0; k < 270; k += 30) EXPECT_TRUE(FilesEqual(FramePathIn(plain, k), FramePathIn(faded, k))) << k;
    // The gains here are full, 5/10 and 1/10, so the first faded position must still equal the
    // plain frame.
    for (const int k : {270, 275, 279}) {
        PngImage a;
        PngImage b;
        ASSERT_TRUE(ReadPng(FramePathIn(plain, k), &a));
        ASSERT_TRUE(ReadPng(FramePathIn(faded, k), &b));
        ASSERT_EQ(a.rgb.size(), b.rgb.size());
        const uint32_t gain = FadeGain(static_cast<uint64_t>(k), 280, 10);
        size_t wrong = 0;
        size_t lit = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i) {
            // The shift drops the fraction: a gain of 32768 turns 201 into 100.
            if (b.rgb[i] != ((a.rgb[i] * gain) >> 16)) ++wrong;
            // Black stays black at any gain, so the frame needs enough bright values for the
            // comparison to mean something.
            if (a.rgb[i] > 20) ++lit;
        }
        EXPECT_EQ(wrong, 0u) << "frame " << k;
        EXPECT_GT(lit, 1000u) << "frame " << k << " has little to fade";
    }
    // 16-bit stereo after a 44-byte header: 27 s untouched, then the fade down
    // to the last sample frame's 1/44100.
    const std::string a = ReadBytes(plain + "/audio.wav");
    const std::string b = ReadBytes(faded + "/audio.wav");
    ASSERT_EQ(a.size(), b.size());
    const size_t fadeStart = 44 + static_cast<size_t>(27 * 44100) * 4;
    EXPECT_EQ(a.compare(0, fadeStart, b, 0, fadeStart), 0);
    // Samples are little-endian with the channels interleaved. Going through uint8_t keeps a
    // negative char from spreading its sign over the high byte.
    const auto sample = [](const std::string& wav, size_t frame, int channel) {
        const size_t at = 44 + frame * 4 + static_cast<size_t>(channel) * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(wav[at]) |
                                                          (static_cast<uint8_t>(wav[at + 1]) << 8)));
    };
    double loudBefore = 0;
    double loudAfter = 0;
    const size_t frames = (a.size() - 44) / 4;
    for (size_t f = frames - 44100; f < frames; ++f) {
        const uint32_t gain = FadeGain(f, frames, 44100);
        for (int c = 0; c < 2; ++c) {
            // Division rounds toward zero where a shift would round down, so a sample of -1 at
            // half gain becomes 0, not -1. Even -32768 times 65536 still fits in 32 bits.
            const int32_t expected = static_cast<int32_t>(sample(a, f, c)) * static_cast<int32_t>(gain) / 65536;
            ASSERT_EQ(sample(b, f, c), expected) << "sample frame " << f;
        }
        // Over the last 4410 sample frames the gain runs from 1/10 down to 1/44100, so the sum
        // ends well under the fifth allowed below.
        if (f >= frames - 4410) {
            loudBefore += std::abs(sample(a, f, 0));
            loudAfter += std::abs(sample(b, f, 0));
        }
    }
    EXPECT_GT(loudBefore, 0);
    EXPECT_LT(loudAfter, loudBefore / 5) << "the last tenth of a second is nearly silent";
}

TEST(CaptureOverwrite, EarlierCaptureIsRefusedOrReplacedWhole) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    ASSERT_EQ(RunIntro({"--capture", dir, "--fps", "10", "--seconds", "2"}).exitCode, 0);
    const std::string wavBefore = ReadBytes(dir + "/audio.wav");
    // A different length makes a partial overwrite visible: ten rewritten frames would leave the
    // count at 21, but the sound would change.
    const ProgramRun refused = RunIntro({"--capture", dir, "--fps", "10", "--seconds", "1"});
    EXPECT_EQ(refused.exitCode, 73);
    EXPECT_NE(refused.errorText.find("holds an earlier capture"), std::string::npos) << refused.errorText;
    EXPECT_NE(refused.errorText.find("--overwrite"), std::string::npos) << refused.errorText;
    EXPECT_EQ(ListDirectory(dir).size(), 21u);
    EXPECT_EQ(ReadBytes(dir + "/audio.wav"), wavBefore);

    const ProgramRun replaced = RunIntro({"--capture", dir, "--fps", "10", "--seconds", "1", "--overwrite"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.errorText;
    std::vector<std::string> expected = {"audio.wav"};
    // Frames 10 to 19 of the earlier capture must be gone, not merely left beside the new ones.
    // Dropping the first character leaves the bare file name.
    for (int k = 0; k < 10; ++k) expected.push_back(FramePathIn("", k).substr(1));
    EXPECT_EQ(ListDirectory(dir), expected);
    EXPECT_EQ(ReadWavInfo(dir + "/audio.wav").dataBytes, 44100u * 4);
}

}  // namespace
