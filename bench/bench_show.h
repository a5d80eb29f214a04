// What the in-process benchmarks share: the program's own display opened
// windowed (headless under SDL's offscreen driver), the assets loaded once, and
// the show replayed on the manual clock to a chosen moment.
#pragma once

#include <cstdint>
#include <vector>

// Opens the display and loads the assets with the manual clock running. 0 on
// success; 1 with a message on standard error.
int OpenBenchShow();

// Starts the show afresh and plays it to `showMs` ms in frames of at most
// `frameMs`, drawing each frame into a 1x1 scissor so that only the drawing
// calls cost, not the pixels. The clock then stands at that moment: later
// frames draw the same picture until it is moved again.
void ReplayShowTo(uint32_t showMs, uint32_t frameMs);

// Plays on from where the clock stands to `showMs`, as ReplayShowTo does.
void PlayShowTo(uint32_t showMs, uint32_t frameMs);

// Moves the stopped clock on by `ms` without drawing.
void AdvanceShowClock(uint32_t ms);

// Ms of show time since the last replay started.
uint32_t ShowClock();

// One frame as the main loop draws it; glFinish so its cost is all inside.
void DrawIntroFrame();

// The back buffer's RGBA, bottom row first, read before the buffers swap.
std::vector<unsigned char> ReadFrame();

void CloseBenchShow();
