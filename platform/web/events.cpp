// The page's events: Esc and F12, F or a double click for the browser's
// fullscreen, and the tab's visibility in the place of the window's focus.
#include <SDL.h>

#include "platform/sdl/event_queue.h"

namespace {

PlatformEventKind KindOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_F12) {
                return PlatformEventKind::kEndKey;
            }
            if (event.key.keysym.sym == SDLK_f && event.key.repeat == 0) return PlatformEventKind::kToggleFullscreen;
            return PlatformEventKind::kNothing;
        case SDL_MOUSEBUTTONDOWN:
            // SDL counts on through quick clicks: every second one of a run is a double click.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.clicks >= 2 && event.button.clicks % 2 == 0) {
                return PlatformEventKind::kToggleFullscreen;
            }
            return PlatformEventKind::kNothing;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_HIDDEN) return PlatformEventKind::kFocusLost;
            if (event.window.event == SDL_WINDOWEVENT_SHOWN) return PlatformEventKind::kFocusGained;
            return PlatformEventKind::kNothing;
        default:
            return PlatformEventKind::kNothing;
    }
}

}  // namespace

PlatformEvent TranslateSdlEvent(const SDL_Event& event) { return {KindOf(event), 0}; }
