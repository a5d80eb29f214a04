/*
 * Puts two application events on SDL's queue beside SDL's own and tells them apart by type numbers
 * that SDL hands out at run time. Polling, posting and testing each register the pair first if
 * that is still to be done, so callers need no start-up call. The numbers sit in one file-wide
 * state.
 */
#include "platform/event_pump.h"

#include <SDL.h>

namespace {

struct EventPumpState {
    Uint32 closeRequestEvent;  // 0 until registered
    Uint32 quitEvent;
};

EventPumpState pump = {};

void RegisterLoopEvents() {
    if (pump.closeRequestEvent != 0) return;
    const Uint32 first = SDL_RegisterEvents(2);
    // SDL has no two type numbers left: both fields stay 0, and the next call tries again.
    if (first == static_cast<Uint32>(-1)) return;
    pump.closeRequestEvent = first;
    pump.quitEvent = first + 1;
}

}  // namespace

int PollDisplayEvent(SDL_Event* event) {
    RegisterLoopEvents();
    return SDL_PollEvent(event) != 0 ? 1 : 0;
}

void WaitForDisplayEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

void ListenToPlatformMessages() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void PostCloseRequestEvent() {
    RegisterLoopEvents();
    SDL_Event request = {};
    request.type = pump.closeRequestEvent;
    SDL_PushEvent(&request);
}

void PostQuitEvent(int code) {
    RegisterLoopEvents();
    SDL_Event quit = {};
    quit.type = pump.quitEvent;
    quit.user.code = code;
    SDL_PushEvent(&quit);
}

int IsCloseRequestEvent(const SDL_Event& event) {
    RegisterLoopEvents();
    return pump.closeRequestEvent != 0 && event.type == pump.closeRequestEvent;
}

int IsQuitEvent(const SDL_Event& event, int* code) {
    RegisterLoopEvents();
    // While unregistered the type is 0, which must not match an event whose own type is 0.
    if (pump.quitEvent == 0 || event.type != pump.quitEvent) return 0;
    if (code != nullptr) *code = event.user.code;
    return 1;
}
