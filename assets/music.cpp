// The live music player: the module renders on SDL's audio thread, straight
// into the device's buffer. The main thread swaps modules only with the device
// locked, so the callback never sees one half made or half released.
#include "assets/music.h"

#include <SDL.h>

#include <cstring>

#include "assets/music_renderer.h"
#include "platform/alsa_messages.h"

namespace {

constexpr int kOutputChannels = 2;
// The music is heard from the first buffer the device asks for after the
// module was handed over, so a buffer is also how late it may start behind
// the show's first frame: 512 frames, about 12 ms. The page keeps 1024 (about
// 23 ms): its audio runs on the browser's main thread beside the drawing,
// where smaller buffers break up.
#if defined(__EMSCRIPTEN__)
constexpr Uint16 kDeviceFrames = 1024;
#else
constexpr Uint16 kDeviceFrames = 512;
#endif
constexpr int kBytesPerFrame = kOutputChannels * static_cast<int>(sizeof(int16_t));

struct MusicState {
    SDL_AudioDeviceID device;     // 0 while no device is open
    int holdsAudioSubsystem;      // our reference on SDL's audio subsystem
    MusicRenderer* currentMusic;  // null while no module is loaded
    MusicSource source;
};

MusicState music = {};

void FillDeviceBuffer(void* /*user*/, Uint8* stream, int length) {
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
    if (music.device != 0) SDL_LockAudioDevice(music.device);
    MusicRenderer* previous = music.currentMusic;
    music.currentMusic = next;
    music.source = source;
    if (music.device != 0) SDL_UnlockAudioDevice(music.device);
    return previous;
}

void ReleaseCurrentMusic() { CloseMusicRenderer(SwapCurrentMusic(nullptr, MusicSource{nullptr, 0})); }

void CloseAudioOutput() {
    if (music.device != 0) {
        SDL_CloseAudioDevice(music.device);
        music.device = 0;
    }
    if (music.holdsAudioSubsystem != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        music.holdsAudioSubsystem = 0;
    }
}

}  // namespace

int InitMusic() {
    CloseAudioOutput();  // a second start must not leave the first device open
    SilenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 1;
    music.holdsAudioSubsystem = 1;

    SDL_AudioSpec wanted = {};
    wanted.freq = kMusicOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(kOutputChannels);
    wanted.samples = kDeviceFrames;
    wanted.callback = FillDeviceBuffer;
    // No changes allowed: SDL converts to whatever the hardware wants.
    music.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (music.device == 0) {
        CloseAudioOutput();
        return 1;
    }
    ReleaseCurrentMusic();
    SDL_PauseAudioDevice(music.device, 0);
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

int IsMusicDeviceOpen() { return music.device != 0 ? 1 : 0; }
