// The window procedure and the only loop: one event per pass, then one frame
// while the window is active; while inactive, sleep until the next event.
#pragma once

union SDL_Event;

// Handles one event of the display window: focus, keys and close requests.
void HandleWindowEvent(const SDL_Event& event);

// Runs until the close sequence has posted its quit; returns the quit's code.
int RunMainLoop();
