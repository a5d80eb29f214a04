#include "app/main_loop.h"

#include <GL/gl.h>
#include <SDL.h>

#include "app/view.h"
#include "assets/music.h"
#include "platform/cursor.h"
#include "platform/display.h"
#include "platform/event_pump.h"

namespace {

// SDL on X11 holds a focus change back for 200 ms and reports it only when
// events are next pumped; after a platform message the inactive wait is
// therefore limited to a little longer than that.
constexpr int kFocusSettleMs = 250;

struct LoopState {
    int focused;               // the last focus state the window procedure saw
    int platformMessageSeen;   // a platform message arrived since the last wait
};

LoopState loop = {};

// Music first, while the window still exists, then the display, then the quit.
void RunCloseSequence() {
    ShutdownMusic();
    CloseDisplay();
    PostQuitEvent(0);
}

void SetFocus(int focused) {
    if (focused == loop.focused) return;
    loop.focused = focused;
    SetDisplayActive(focused);
    ShowCursorCounted(!focused);  // hidden while active, shown while not
}

bool IsAltEnter(const SDL_KeyboardEvent& key) {
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0 && key.repeat == 0;
}

// A close request, as Esc, F12 and the window's close box post it.
void PostCloseRequest() { PostCloseRequestEvent(); }

}  // namespace

void HandleWindowEvent(const SDL_Event& event) {
    if (IsCloseRequestEvent(event) || event.type == SDL_QUIT) {
        // SDL turns SIGINT and SIGTERM into SDL_QUIT: they close like the close box.
        RunCloseSequence();
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(1);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(0);
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostCloseRequest();
            break;  // a new size needs nothing: each present fits the picture to the window
        case SDL_SYSWMEVENT:
            loop.platformMessageSeen = 1;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_F12) PostCloseRequest();
            if (IsAltEnter(event.key)) ToggleDisplayFullscreen();
            break;
        default:
            break;  // every other key and event does nothing
    }
}

int RunMainLoop() {
    // Every platform message wakes the wait, so none can set a held-back focus
    // change going unnoticed.
    ListenToPlatformMessages();
    for (;;) {
        SDL_Event event;
        if (PollDisplayEvent(&event) != 0) {
            int code = 0;
            if (IsQuitEvent(event, &code)) return code;
            HandleWindowEvent(event);
        }
        if (IsDisplayActive() && DisplayWindow() != nullptr) {
            RenderFrame();
            glFlush();
            PresentFrame();
        } else {
            // Sleeps until an event arrives and leaves it for the next pass; with
            // no platform message in flight it sleeps for as long as it takes.
            const int timeout = loop.platformMessageSeen ? kFocusSettleMs : -1;
            loop.platformMessageSeen = 0;
            WaitForDisplayEvent(timeout);
        }
    }
}
