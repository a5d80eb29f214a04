// Preloaded into the program by the pacing tests only: counts buffer swaps
// and passes of the main loop, and keeps the counts, 8 bytes each, at the
// start of the file named by QUENMAR_SWAP_COUNT_FILE: the swaps, then the
// passes. A pass is counted by its one SDL_PollEvent call (the loop's only
// caller); the program itself has no setting for either.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct SwapCounterState {
    uint64_t counts[2];  // swaps, passes
    int fd;  // 0 until opened, -1 when there is no file to write
};

SwapCounterState counter = {};

void Count(int which) {
    if (counter.fd == 0) {
        const char* path = std::getenv("QUENMAR_SWAP_COUNT_FILE");
        counter.fd = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    }
    ++counter.counts[which];
    if (counter.fd > 0) {
        const ssize_t written = pwrite(counter.fd, counter.counts, sizeof counter.counts, 0);
        (void)written;
    }
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next != nullptr) next(window);
    Count(0);
}

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static Poll next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    Count(1);
    return next != nullptr ? next(event) : 0;
}
