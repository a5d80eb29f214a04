// The capture on a plain OpenGL 1.1 driver without framebuffer objects (Mesa
// behind the tests' own preloaded library, window/preload/gl11_driver.cpp):
// its frames drawn in the back buffer are those of the usual path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/capture_files.h"

namespace {

constexpr const char* kRefused = "quenmar-gl11-driver: refused";
constexpr int kFrames = 160;  // 40 s at 4 fps: the credits, the flash and the swarm

// The capture's replay asks for 3.0's rasteriser discard, which a 1.1 driver
// refuses with an error the replay expects; nothing else may be refused.
TEST(Gl11CaptureSlowTest, EveryFrameIsTheUsualPathsWithinFour) {
    TempDir dir;
    const std::string usual = dir.path + "/usual", gl11 = dir.path + "/gl11";
    const std::vector<std::string> args = {"--fps", "4", "--seconds", "40"};
    std::vector<std::string> usualArgs = {"--capture", usual}, gl11Args = {"--capture", gl11};
    usualArgs.insert(usualArgs.end(), args.begin(), args.end());
    gl11Args.insert(gl11Args.end(), args.begin(), args.end());
    const ProgramRun plain = RunIntroWithin(usualArgs, 120);
    ASSERT_EQ(plain.exitCode, 0) << plain.errorText;
    // A sanitized program would refuse a library preloaded ahead of its runtime.
    const ProgramRun run = RunIntroWithin(
        gl11Args, 120,
        {"LD_PRELOAD=" QUENMAR_GL11_DRIVER, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0"});
    ASSERT_EQ(run.exitCode, 0) << run.errorText;
    for (size_t at = run.errorText.find(kRefused); at != std::string::npos; at = run.errorText.find(kRefused, at + 1)) {
        const std::string line = run.errorText.substr(at, run.errorText.find('\n', at) - at);
        EXPECT_NE(line.find(": enum 0x8c89"), std::string::npos) << line;
    }
    int largest = 0;
    size_t differing = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        PngImage a, b;
        ASSERT_TRUE(ReadPng(FramePathIn(usual, frame), &a)) << frame;
        ASSERT_TRUE(ReadPng(FramePathIn(gl11, frame), &b)) << frame;
        ASSERT_EQ(a.rgb.size(), 640u * 480u * 3u);
        ASSERT_EQ(b.rgb.size(), a.rgb.size());
        for (size_t i = 0; i < a.rgb.size(); ++i) {
            const int d = std::abs(a.rgb[i] - b.rgb[i]);
            largest = std::max(largest, d);
            if (d != 0) ++differing;
        }
    }
    EXPECT_LE(largest, 4) << "every channel within 4; " << differing << " channels differ";
}

}  // namespace
