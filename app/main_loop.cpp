#include "app/main_loop.h"

#include <GL/gl.h>
#include <SDL.h>

#include "app/cursor.h"
#include "app/display.h"
#include "app/view.h"
#include "assets/music.h"

namespace {

// SDL on X11 holds a focus change back for 200 ms and reports it only when
// events are next pumped; after a platform message the inactive wait is
// therefore limited to a little longer than that.
constexpr int kFocusSettleMs = 250;

struct LoopState {
    Uint32 closeRequestEvent;  // 0 until registered
    Uint32 quitEvent;
    int focused;               // the last focus state the window procedure saw
    int platformMessageSeen;   // a platform message arrived since the last wait
};

LoopState loop = {};

void RegisterLoopEvents() {
    if (loop.closeRequestEvent != 0) return;
    const Uint32 first = SDL_RegisterEvents(2);
    if (first == static_cast<Uint32>(-1)) return;
    loop.closeRequestEvent = first;
    loop.quitEvent = first + 1;
}

void PostQuit(int code) {
    RegisterLoopEvents();
    SDL_Event quit = {};
    quit.type = loop.quitEvent;
    quit.user.code = code;
    SDL_PushEvent(&quit);
}

// Music first, while the window still exists, then the display, then the quit.
void RunCloseSequence() {
    ShutdownMusic();
    CloseDisplay();
    PostQuit(0);
}

void SetFocus(int focused) {
    if (focused == loop.focused) return;
    loop.focused = focused;
    SetDisplayActive(focused);
    ShowCursorCounted(!focused);  // hidden while active, shown while not
}

// A close request, as Esc, F12 and the window's close box post it.
void PostCloseRequest() {
    RegisterLoopEvents();
    SDL_Event request = {};
    request.type = loop.closeRequestEvent;
    SDL_PushEvent(&request);
}

}  // namespace

void HandleWindowEvent(const SDL_Event& event) {
    RegisterLoopEvents();
    if (event.type == loop.closeRequestEvent || event.type == SDL_QUIT) {
        // SDL turns SIGINT and SIGTERM into SDL_QUIT: they close like the close box.
        RunCloseSequence();
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(1);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(0);
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostCloseRequest();
            break;
        case SDL_SYSWMEVENT:
            loop.platformMessageSeen = 1;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_F12) PostCloseRequest();
            break;
        default:
            break;  // every other key and event does nothing
    }
}

int RunMainLoop() {
    RegisterLoopEvents();
    // Every platform message wakes the wait, so none can set a held-back focus
    // change going unnoticed.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event) != 0) {
            if (event.type == loop.quitEvent) return event.user.code;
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
            SDL_WaitEventTimeout(nullptr, timeout);
        }
    }
}
