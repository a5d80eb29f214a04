/*
 * Stands in for SDL_GL_SwapWindow and, while watching is on, counts each swap and copies the
 * framebuffer before passing the call on. The count, size and picture share one state, which both
 * starting and stopping clear.
 */
#include "support/swap_watch.h"

#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>

namespace {

struct SwapWatchState {
    int watching;
    int width, height;
    uint64_t swaps;
    std::vector<unsigned char> rgba;
    std::vector<unsigned char> rgb;
};

SwapWatchState watch = {};

// The bound framebuffer (the window's, as the present leaves it) as RGB rows, top first.
void KeepBackBuffer() {
    const size_t w = static_cast<size_t>(watch.width), h = static_cast<size_t>(watch.height);
    watch.rgba.resize(w * h * 4);
    watch.rgb.resize(w * h * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // With 4-byte pixels and an alignment of 4, rows have no padding and fit the buffer exactly;
    // an alignment of 8 would pad rows of odd width. The caller's setting is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, watch.width, watch.height, GL_RGBA, GL_UNSIGNED_BYTE, watch.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            // GL gives the bottom row first, so at height 480 row 0 lands in row 479. Alpha is
            // dropped.
            for (size_t c = 0; c < 3; ++c) watch.rgb[((h - 1 - y) * w + x) * 3 + c] = watch.rgba[(y * w + x) * 4 + c];
        }
    }
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (watch.watching) {
        ++watch.swaps;
        // Must come before the real swap, after which the back buffer's contents are undefined.
        KeepBackBuffer();
    }
    if (next != nullptr) next(window);
}

void WatchSwaps(int width, int height) {
    watch = {};
    watch.watching = 1;
    watch.width = width;
    watch.height = height;
}

// Also empties the picture, so read the count and the picture before stopping.
void StopWatchingSwaps() { watch = {}; }

uint64_t SwapsWatched() { return watch.swaps; }

const std::vector<unsigned char>& LastSwappedPicture() { return watch.rgb; }
