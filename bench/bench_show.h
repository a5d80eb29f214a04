// What the in-process benchmarks share: the program's own display opened
// windowed (headless under SDL's offscreen driver), and the show started
// afresh and played on the manual clock (timeline/show_driver.h) to a chosen moment.
#pragma once

#include <cstdint>
#include <vector>

// Opens the display and sets up the view. 0 on success; 1 with a message on
// standard error.
int OpenBenchShow();

// Starts the show afresh, as a fresh process does, and plays it to `showMs` ms
// in frames of at most `frameMs`, as PlayCheaplyTo does. The clock then stands
// at that moment: later frames draw the same picture until it is moved again.
// 0; 1 with a message when the assets did not load.
int ReplayShowTo(uint32_t showMs, uint32_t frameMs);

// Plays on from where the clock stands to `showMs`, drawing each frame into a
// 1x1 scissor so that only the drawing calls cost, not the pixels.
void PlayCheaplyTo(uint32_t showMs, uint32_t frameMs);

// One frame as the main loop draws it; glFinish so its cost is all inside.
void DrawIntroFrame();

// The back buffer's RGBA, bottom row first, read before the buffers swap.
std::vector<unsigned char> ReadFrame();

void CloseBenchShow();
