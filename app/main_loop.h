// The only loop: one event per pass, then one frame while the window is
// active; while inactive, sleep until the next event.
#pragma once

// The desktop's close: music first, while the window still exists, then the
// display, then the quit that ends the loop.
void RunCloseSequence();

// Runs until the close sequence has posted its quit; returns the quit's code.
int RunMainLoop();
