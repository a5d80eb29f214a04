// Every buffer swap this test program makes, seen on its way to SDL's own
// (which then runs as always): counted, and the window's back buffer read just
// before it, which is the picture the swap puts on screen. The program's own
// definition of SDL_GL_SwapWindow stands in front of SDL's (Linux: SDL is a
// shared library, found again behind it with dlsym).
#pragma once

#include <cstdint>
#include <vector>

// From now on each swap is counted and its width x height picture kept.
void WatchSwaps(int width, int height);
void StopWatchingSwaps();

uint64_t SwapsWatched();
// The picture of the last swap watched, RGB, top row first; empty before one.
const std::vector<unsigned char>& LastSwappedPicture();
