// SDL's event queue as the loop sees it: one event at a time without waiting,
// a wait that sleeps until the next event, and the intro's own two events
// (the close request that Esc, F12 and the close box post, and the quit that
// ends the loop).
#pragma once

union SDL_Event;

// 1 with an event taken from the queue, 0 when none was waiting.
int PollDisplayEvent(SDL_Event* event);

// Sleeps until an event arrives (it stays queued) or timeoutMs passes; -1 waits for as long as it takes.
void WaitForDisplayEvent(int timeoutMs);

// Every platform message (SDL_SYSWMEVENT) wakes the wait too.
void ListenToPlatformMessages();

void PostCloseRequestEvent();
void PostQuitEvent(int code);
int IsCloseRequestEvent(const SDL_Event& event);
// 1 for the quit event, with its code in *code.
int IsQuitEvent(const SDL_Event& event, int* code);
