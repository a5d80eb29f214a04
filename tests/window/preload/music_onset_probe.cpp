// Preloaded into the program by the music onset test only: notes when the
// show's first frame begins (the process's first glClear, which RenderFrame
// issues before anything is presented) and, for every call of the audio
// device's callback, when it began and whether the program's callback gave it
// any sound. Once the frame has begun and kCallbacksAfter callbacks followed,
// it writes them to the file named by QUENMAR_MUSIC_ONSET_FILE (through a
// temporary name, so the file appears whole):
//   frame NS
//   callback NS SOUNDING   (one line each, in order; SOUNDING 0 or 1)
// The program itself has no setting for it.
#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int kMaxCallbacks = 4096;
constexpr int kCallbacksAfter = 8;

struct Callback {
    long long startNs;
    int sounding;
};

struct OnsetProbeState {
    SDL_AudioCallback programCallback;
    void* programUserdata;
    std::atomic<long long> frameNs;  // 0 until the first frame begins
    int count;
    int after;
    int written;
    Callback callbacks[kMaxCallbacks];
};

OnsetProbeState probe = {};

long long NowNs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void WriteOnsets(long long frameNs) {
    const char* path = std::getenv("QUENMAR_MUSIC_ONSET_FILE");
    if (path == nullptr) return;
    const std::string partial = std::string(path) + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (out == nullptr) return;
    std::fprintf(out, "frame %lld\n", frameNs);
    for (int i = 0; i < probe.count; ++i) {
        std::fprintf(out, "callback %lld %d\n", probe.callbacks[i].startNs, probe.callbacks[i].sounding);
    }
    std::fclose(out);
    std::rename(partial.c_str(), path);
}

// Runs on SDL's audio thread, with the device locked, as the program's own does.
void ProbeCallback(void* /*userdata*/, Uint8* stream, int length) {
    const long long start = NowNs();
    probe.programCallback(probe.programUserdata, stream, length);
    int sounding = 0;
    for (int i = 0; i < length && sounding == 0; ++i) sounding = stream[i] != 0 ? 1 : 0;
    if (probe.count < kMaxCallbacks) probe.callbacks[probe.count++] = {start, sounding};
    const long long frameNs = probe.frameNs.load();
    if (frameNs != 0 && start > frameNs && ++probe.after == kCallbacksAfter && probe.written == 0) {
        probe.written = 1;
        WriteOnsets(frameNs);
    }
}

}  // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int allowedChanges) {
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (next == nullptr) return 0;
    if (desired == nullptr || desired->callback == nullptr) return next(device, iscapture, desired, obtained, allowedChanges);
    SDL_AudioSpec wrapped = *desired;
    probe.programCallback = desired->callback;
    probe.programUserdata = desired->userdata;
    wrapped.callback = ProbeCallback;
    wrapped.userdata = nullptr;
    return next(device, iscapture, &wrapped, obtained, allowedChanges);
}

extern "C" void glClear(GLbitfield mask) {
    using Clear = void (*)(GLbitfield);
    static Clear next = reinterpret_cast<Clear>(dlsym(RTLD_NEXT, "glClear"));
    long long expected = 0;
    probe.frameNs.compare_exchange_strong(expected, NowNs());
    if (next != nullptr) next(mask);
}
