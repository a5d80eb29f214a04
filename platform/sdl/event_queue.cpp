/*
 * Adds a close request and a quit to SDL's event queue and reads them back in posting order with
 * SDL's other events, which go to TranslateSdlEvent. Both posting and polling register the two
 * event types first, so neither has to come before the other.
 */
#include "platform/sdl/event_queue.h"

#include <SDL.h>

namespace {

// The intro's own two events, registered with SDL on first use.
struct EventQueueState {
    Uint32 closeRequestEvent;  // 0 until registered
    Uint32 quitEvent;
};

EventQueueState queue = {};

void RegisterLoopEvents() {
    if (queue.closeRequestEvent != 0) return;
    const Uint32 first = SDL_RegisterEvents(2);
    // Both types stay 0 when SDL has no numbers left; the next call tries again, and posts until
    // then are dropped.
    if (first == static_cast<Uint32>(-1)) return;
    queue.closeRequestEvent = first;
    queue.quitEvent = first + 1;
}

void PushOwnEvent(Uint32 type, int code) {
    if (type == 0) return;
    SDL_Event event = {};
    event.type = type;
    event.user.code = code;
    SDL_PushEvent(&event);
}

}  // namespace

int PollPlatformEvent(PlatformEvent* event) {
    RegisterLoopEvents();
    SDL_Event taken;
    if (SDL_PollEvent(&taken) == 0) return 0;
    if (queue.closeRequestEvent != 0 && taken.type == queue.closeRequestEvent) {
        *event = {PlatformEventKind::kCloseRequest, 0};
    } else if (queue.quitEvent != 0 && taken.type == queue.quitEvent) {
        *event = {PlatformEventKind::kQuit, taken.user.code};
    } else {
        *event = TranslateSdlEvent(taken);
    }
    return 1;
}

// With a null event, SDL leaves what arrived in the queue for PollPlatformEvent to take.
void WaitForPlatformEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

void ListenToPlatformMessages() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void PostCloseRequest() {
    RegisterLoopEvents();
    PushOwnEvent(queue.closeRequestEvent, 0);
}

void PostQuit(int code) {
    RegisterLoopEvents();
    PushOwnEvent(queue.quitEvent, code);
}
