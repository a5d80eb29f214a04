// The show's module through the renderer that both the live player and the
// capture use: its length, its level, that it repeats, that it is the same on
// every render, and that the repeat is seamless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/music_renderer.h"
#include "assets/resource_table.h"

namespace {

constexpr int32_t kRate = 44100;
// Where the song comes back to when it goes round: the chorus that drops on
// the transition flash's brightest frame, after the credits and the build-up
// (sample 1169352 of the first pass).
constexpr double kRestartSeconds = 1169352.0 / 44100.0;
// Where the first pass ends at 44100 Hz, on the score's own clock: a tick lasts
// 2.5 / BPM seconds cut to whole samples. The player's length estimate works at
// its default 48000 Hz, where the ticks are cut differently (1176 of 1176.47
// samples against 1080 of 1080.88), and comes out 0.04% longer.
constexpr size_t kPassFrames = 6145992;

const EmbeddedResource* ShowModule() { return FindEmbeddedResource(108, kResourceTypeRCDATA); }

struct RendererCloser {
    void operator()(MusicRenderer* r) const { CloseMusicRenderer(r); }
};
using RendererPtr = std::unique_ptr<MusicRenderer, RendererCloser>;

RendererPtr OpenShowModule() {
    const EmbeddedResource* module = ShowModule();
    if (module == nullptr) return nullptr;
    return RendererPtr(OpenMusicRenderer(module->data, module->size, kRate));
}

std::vector<int16_t> Render(MusicRenderer* renderer, size_t frames) {
    std::vector<int16_t> pcm(frames * 2);
    EXPECT_EQ(RenderMusic(renderer, pcm.data(), frames), frames);
    return pcm;
}

double RmsDbfs(const int16_t* samples, size_t count) {
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return 20.0 * std::log10(std::sqrt(sum / static_cast<double>(count)) / 32768.0 + 1e-12);
}

int LargestStep(const std::vector<int16_t>& pcm, size_t firstFrame, size_t lastFrame) {
    int largest = 0;
    for (size_t f = firstFrame; f + 1 < lastFrame; ++f) {
        for (size_t c = 0; c < 2; ++c) largest = std::max(largest, std::abs(pcm[2 * f + 2 + c] - pcm[2 * f + c]));
    }
    return largest;
}

size_t PassFrames(MusicRenderer* renderer) {
    return static_cast<size_t>(std::llround(MusicPassSeconds(renderer) * kRate));
}

}  // namespace

TEST(MusicRendererTest, TheShowModuleIsBuiltInAndAccepted) {
    const EmbeddedResource* module = ShowModule();
    ASSERT_NE(module, nullptr);
    EXPECT_GE(module->size, 10u * 1024u);
    EXPECT_LE(module->size, 40u * 1024u);
    EXPECT_NE(OpenShowModule(), nullptr);
}

TEST(MusicRendererTest, OnePassLastsAtLeastAMinute) {
    RendererPtr renderer = OpenShowModule();
    ASSERT_NE(renderer, nullptr);
    EXPECT_GE(MusicPassSeconds(renderer.get()), 60.0);
    EXPECT_LE(MusicPassSeconds(renderer.get()), 180.0);
}

TEST(MusicRendererTest, APassIsLoudWithoutClipping) {
    RendererPtr renderer = OpenShowModule();
    ASSERT_NE(renderer, nullptr);
    const size_t frames = PassFrames(renderer.get());
    const std::vector<int16_t> pcm = Render(renderer.get(), frames);
    const auto [low, high] = std::minmax_element(pcm.begin(), pcm.end());
    EXPECT_GT(*low, -32768 * 0.97) << "clips below";
    EXPECT_LT(*high, 32767 * 0.97) << "clips above";
    const double rms = RmsDbfs(pcm.data(), pcm.size());
    EXPECT_GT(rms, -20.0);
    EXPECT_LT(rms, -8.0);
    // No stretch of a second falls silent: the show never goes quiet.
    for (size_t second = 0; second + 1 < frames / kRate; ++second) {
        EXPECT_GT(RmsDbfs(pcm.data() + 2 * second * kRate, 2 * kRate), -40.0) << "second " << second;
    }
}

std::vector<int16_t> RenderInSlices(const std::vector<size_t>& slices, size_t frames) {
    RendererPtr renderer = OpenShowModule();
    std::vector<int16_t> pcm(frames * 2);
    if (renderer == nullptr) return pcm;
    size_t done = 0;
    for (size_t i = 0; done < frames; ++i) {
        const size_t want = std::min(slices[i % slices.size()], frames - done);
        EXPECT_EQ(RenderMusic(renderer.get(), pcm.data() + 2 * done, want), want);
        done += want;
    }
    return pcm;
}

TEST(MusicRendererTest, TwoRendersFromTheStartAreTheSameSamples) {
    ASSERT_NE(OpenShowModule(), nullptr);
    const size_t frames = 20 * kRate;
    // The capture renders a video frame's worth at a time and must get the
    // same sound on every run.
    const std::vector<size_t> videoFrames = {735};
    const std::vector<int16_t> first = RenderInSlices(videoFrames, frames);
    EXPECT_TRUE(first == RenderInSlices(videoFrames, frames));
    EXPECT_GT(RmsDbfs(first.data(), first.size()), -30.0);

    // Other slicings round a sample here and there the other way, never more.
    const std::vector<size_t> odd = {1, 441, 1024, 4096, 17};
    const std::vector<int16_t> other = RenderInSlices(odd, frames);
    int largest = 0;
    for (size_t i = 0; i < first.size(); ++i) largest = std::max(largest, std::abs(first[i] - other[i]));
    EXPECT_LE(largest, 1);
}

TEST(MusicRendererTest, PastTheEndTheSongGoesRoundWithoutAJump) {
    RendererPtr renderer = OpenShowModule();
    ASSERT_NE(renderer, nullptr);
    const size_t wrap = kPassFrames;
    const double passSeconds = static_cast<double>(kPassFrames) / kRate;
    EXPECT_NEAR(MusicPassSeconds(renderer.get()), passSeconds, passSeconds * 0.0005);
    const size_t after = 5 * kRate;
    const std::vector<int16_t> pcm = Render(renderer.get(), wrap + after);
    EXPECT_GT(RmsDbfs(pcm.data() + 2 * wrap, 2 * after), -30.0);

    // What follows the wrap is what the restart point played the first time,
    // apart from the fading tails of the last notes.
    const size_t restart = static_cast<size_t>(std::llround(kRestartSeconds * kRate));
    const size_t settle = kRate / 100;
    double difference = 0.0;
    double signal = 0.0;
    for (size_t i = 2 * settle; i < 2 * after; ++i) {
        const double d = static_cast<double>(pcm[2 * wrap + i]) - pcm[2 * restart + i];
        difference += d * d;
        signal += static_cast<double>(pcm[2 * restart + i]) * pcm[2 * restart + i];
    }
    EXPECT_LT(std::sqrt(difference / signal), 0.1);

    // No click: the steps across the wrap are no larger than where the song
    // first arrived at the restart point.
    EXPECT_LE(LargestStep(pcm, wrap - settle, wrap + settle),
              LargestStep(pcm, restart - settle, restart + settle) * 5 / 4);
}

TEST(MusicRendererTest, RefusedBytesAndANullRenderer) {
    const unsigned char text[] = "this is not a tracker module, only some words";
    struct Case {
        const void* data;
        uint32_t size;
        int32_t rate;
    } cases[] = {
        {nullptr, 100, kRate},
        {text, 0, kRate},
        {text, sizeof text, kRate},
        {ShowModule()->data, 64, kRate},  // a header and nothing more
        {ShowModule()->data, ShowModule()->size, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenMusicRenderer(c.data, c.size, c.rate), nullptr);

    int16_t out[8] = {};
    EXPECT_EQ(RenderMusic(nullptr, out, 4), 0u);
    EXPECT_EQ(MusicPassSeconds(nullptr), 0.0);
    CloseMusicRenderer(nullptr);
}
