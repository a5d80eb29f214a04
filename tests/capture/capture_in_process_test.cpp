// The capture called inside a process that has already run the show: it must
// start the show afresh, and it must cope with a program built without music.
#include <gtest/gtest.h>

#include "capture/capture_run.h"
#include "support/capture_files.h"
#include "support/hidden_resources.h"

namespace {

CaptureOptions Options(const std::string& dir, uint64_t fps, uint64_t seconds) {
    CaptureOptions options = DefaultCaptureOptions();
    options.directory = dir.c_str();
    options.rate = {fps, 1};
    options.length = {seconds, 1};
    options.lengthGiven = 1;
    return options;
}

TEST(CaptureInProcessSlow, SecondCaptureInOneProcessEqualsTheFirst) {
    // 31 s reach the particle scene, whose cloud comes from the random sequence.
    TempDir tmp;
    const std::string first = tmp.path + "/first";
    const std::string second = tmp.path + "/second";
    ASSERT_EQ(RunCapture(Options(first, 8, 31)), 0);
    ASSERT_EQ(RunCapture(Options(second, 8, 31)), 0);
    const std::vector<std::string> names = ListDirectory(first);
    ASSERT_EQ(names.size(), 249u);
    EXPECT_EQ(ListDirectory(second), names);
    int differing = 0;
    for (const std::string& name : names) differing += FilesEqual(first + "/" + name, second + "/" + name) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

TEST(CaptureInProcess, WithoutTheModuleTheSoundIsSilenceOfTheSameLength) {
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    HideResource(108);
    const int result = RunCapture(Options(dir, 25, 1));
    ShowAllResources();
    ASSERT_EQ(result, 0);
    const WavInfo wav = ReadWavInfo(dir + "/audio.wav");
    ASSERT_TRUE(wav.wellFormed);
    EXPECT_EQ(wav.dataBytes, 44100u * 4);
    std::FILE* file = std::fopen((dir + "/audio.wav").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 44, SEEK_SET);
    long nonZero = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) nonZero += c != 0 ? 1 : 0;
    std::fclose(file);
    EXPECT_EQ(nonZero, 0);
}

}  // namespace
