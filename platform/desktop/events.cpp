// The desktop's events: the window's focus and close box, the system's quit
// (SDL turns SIGINT and SIGTERM into it), Esc and F12, Alt+Enter, and the
// system's other messages.
#include <SDL.h>

#include "platform/sdl/event_queue.h"

namespace {

bool IsAltEnter(const SDL_KeyboardEvent& key) {
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0 && key.repeat == 0;
}

PlatformEventKind KindOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return PlatformEventKind::kCloseRequest;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return PlatformEventKind::kFocusGained;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return PlatformEventKind::kFocusLost;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return PlatformEventKind::kCloseRequest;
            return PlatformEventKind::kNothing;  // a new size needs nothing: each present fits the picture
        case SDL_SYSWMEVENT:
            return PlatformEventKind::kOtherMessage;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_F12) {
                return PlatformEventKind::kEndKey;
            }
            if (IsAltEnter(event.key)) return PlatformEventKind::kToggleFullscreen;
            return PlatformEventKind::kNothing;
        default:
            return PlatformEventKind::kNothing;
    }
}

}  // namespace

PlatformEvent TranslateSdlEvent(const SDL_Event& event) { return {KindOf(event), 0}; }
