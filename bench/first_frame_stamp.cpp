// Preloaded into a program by the start-up benchmark only: on the first buffer
// swap it lets the swap finish, writes the monotonic clock in nanoseconds to the
// file named by QUENMAR_BENCH_STAMP and ends the process at once. The program
// itself knows nothing of it.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next != nullptr) next(window);
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("QUENMAR_BENCH_STAMP")) {
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(out);
        }
    }
    _exit(0);
}
