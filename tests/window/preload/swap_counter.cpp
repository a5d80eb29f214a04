// Preloaded into the program by the pacing tests only: counts buffer swaps
// and keeps the count, as 8 bytes, at the start of the file named by
// QUENMAR_SWAP_COUNT_FILE. The program itself has no setting for it.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct SwapCounterState {
    uint64_t swaps;
    int fd;  // 0 until opened, -1 when there is no file to write
};

SwapCounterState counter = {};

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next != nullptr) next(window);
    if (counter.fd == 0) {
        const char* path = std::getenv("QUENMAR_SWAP_COUNT_FILE");
        counter.fd = path != nullptr ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    }
    ++counter.swaps;
    if (counter.fd > 0) {
        const ssize_t written = pwrite(counter.fd, &counter.swaps, sizeof counter.swaps, 0);
        (void)written;
    }
}
