/*
 * Writes the capture's sound chunk by chunk, each one passing through rendering, silence fill,
 * fade, file write and progress. With no renderer the same loop runs on silence, so the file's
 * length does not depend on the music.
 */
#include "capture/capture_audio.h"

#include <algorithm>
#include <vector>

#include "assets/asset_loader.h"
#include "assets/music_renderer.h"
#include "assets/resource_table.h"
#include "capture/capture_options.h"
#include "capture/draw/fade.h"
#include "capture/stop_signals.h"

namespace {

constexpr size_t kAudioChunkFrames = 4096;

}  // namespace

int RenderCaptureAudio(WavFile* wav, uint64_t frames, uint64_t fadeFrames) {
    const EmbeddedResource* module = FindEmbeddedResource(kMusicModule, kResourceTypeRCDATA);
    MusicRenderer* renderer = nullptr;
    if (module != nullptr) renderer = OpenMusicRenderer(module->data, module->size, kCaptureSampleRate);
    std::vector<int16_t> chunk(kAudioChunkFrames * 2);
    CaptureProgress progress = {};
    StartSoundProgress(&progress, stderr, frames, kCaptureSampleRate);
    uint64_t done = 0;
    int result = 0;
    while (done < frames) {
        if (StopSignal() != 0) break;
        // The last chunk may be shorter: 10000 frames go out as 4096, 4096 and 1808.
        const size_t count = frames - done < kAudioChunkFrames ? static_cast<size_t>(frames - done) : kAudioChunkFrames;
        size_t rendered = renderer != nullptr ? RenderMusic(renderer, chunk.data(), count) : 0;
        if (rendered > count) rendered = count;
        // The buffer is reused, so after a short render its tail still holds the previous chunk;
        // the factor 2 is for the two channels.
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(rendered * 2), chunk.end(), int16_t{0});
        for (size_t i = 0; fadeFrames != 0 && i < count; ++i) {
            // The gain depends on the position in the whole sound, done + i, so the fade runs on
            // smoothly across chunks.
            FadeSamples(chunk.data() + i * 2, 2, FadeGain(done + i, frames, fadeFrames));
        }
        if (WriteWavFrames(wav, chunk.data(), count) != 0) {
            result = 1;
            break;
        }
        done += count;
        UpdateProgress(&progress, done, 0);
    }
    UpdateProgress(&progress, done, 1);
    EndProgress(&progress);
    if (renderer != nullptr) CloseMusicRenderer(renderer);
    return result;
}
