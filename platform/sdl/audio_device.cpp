// The audio device on SDL: the fill runs on SDL's audio thread, straight into
// the device's buffer.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/alsa_messages.h"

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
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

struct AudioDeviceState {
    SDL_AudioDeviceID device;  // 0 while none is open
    int holdsAudioSubsystem;   // our reference on SDL's audio subsystem
    AudioFill fill;
};

AudioDeviceState audio = {};

void FillFromCallback(void* /*user*/, Uint8* stream, int length) { audio.fill(stream, length); }

}  // namespace

int OpenAudioDevice(AudioFill fill) {
    CloseAudioDevice();  // a second start must not leave the first device open
    SilenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 1;
    audio.holdsAudioSubsystem = 1;
    audio.fill = fill;

    SDL_AudioSpec wanted = {};
    wanted.freq = kDeviceRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(kDeviceChannels);
    wanted.samples = kDeviceFrames;
    wanted.callback = FillFromCallback;
    // No changes allowed: SDL converts to whatever the hardware wants.
    audio.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audio.device == 0) {
        CloseAudioDevice();
        return 1;
    }
    SDL_PauseAudioDevice(audio.device, 0);
    return 0;
}

void LockAudioDevice() {
    if (audio.device != 0) SDL_LockAudioDevice(audio.device);
}

void UnlockAudioDevice() {
    if (audio.device != 0) SDL_UnlockAudioDevice(audio.device);
}

void CloseAudioDevice() {
    if (audio.device != 0) {
        SDL_CloseAudioDevice(audio.device);
        audio.device = 0;
    }
    if (audio.holdsAudioSubsystem != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio.holdsAudioSubsystem = 0;
    }
}

const char* AudioDeviceError() { return SDL_GetError(); }
