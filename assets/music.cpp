// The live music player: the module renders on the audio device's thread,
// straight into the device's buffer. The main thread swaps modules only with
// the device locked, so the fill never sees one half made or half released.
#include "assets/music.h"

#include <cstring>

#include "assets/music_renderer.h"
#include "platform/platform.h"

namespace {

constexpr int kOutputChannels = 2;
constexpr int kBytesPerFrame = kOutputChannels * static_cast<int>(sizeof(int16_t));

struct MusicState {
    int deviceOpen;
    MusicRenderer* currentMusic;  // null while no module is loaded
    MusicSource source;
};

MusicState music = {};

void FillDeviceBuffer(uint8_t* stream, int length) {
    const size_t frames = static_cast<size_t>(length / kBytesPerFrame);
    size_t rendered = 0;
    if (music.currentMusic != nullptr) {
        rendered = RenderMusic(music.currentMusic, reinterpret_cast<int16_t*>(stream), frames);
    }
    const size_t filled = rendered * static_cast<size_t>(kBytesPerFrame);
    std::memset(stream + filled, 0, static_cast<size_t>(length) - filled);
}

// Puts `next` in the callback's hands and returns what it held before.
MusicRenderer* SwapCurrentMusic(MusicRenderer* next, MusicSource source) {
    LockAudioDevice();
    MusicRenderer* previous = music.currentMusic;
    music.currentMusic = next;
    music.source = source;
    UnlockAudioDevice();
    return previous;
}

void ReleaseCurrentMusic() { CloseMusicRenderer(SwapCurrentMusic(nullptr, MusicSource{nullptr, 0})); }

void CloseAudioOutput() {
    CloseAudioDevice();
    music.deviceOpen = 0;
}

}  // namespace

int InitMusic() {
    CloseAudioOutput();  // a second start must not leave the first device open
    ReleaseCurrentMusic();
    if (OpenAudioDevice(FillDeviceBuffer) != 0) return 1;
    music.deviceOpen = 1;
    return 0;
}

int PlayMusic(const ResourceBlock* block) {
    if (block == nullptr || block->data == nullptr || block->size == 0) return 1;
    ReleaseCurrentMusic();
    MusicRenderer* next = OpenMusicRenderer(block->data, block->size, kMusicOutputRate);
    if (next == nullptr) return 1;
    SwapCurrentMusic(next, MusicSource{block->data, block->size});
    return 0;
}

int PlayPreparedMusic(const ResourceBlock* block, MusicRenderer* renderer) {
    if (block == nullptr || block->data == nullptr || block->size == 0) {
        CloseMusicRenderer(renderer);
        return 1;
    }
    ReleaseCurrentMusic();
    if (renderer == nullptr) return 1;
    SwapCurrentMusic(renderer, MusicSource{block->data, block->size});
    return 0;
}

void ShutdownMusic() {
    ReleaseCurrentMusic();
    CloseAudioOutput();
}

MusicSource CurrentMusicSource() { return music.source; }

int IsMusicDeviceOpen() { return music.deviceOpen; }
