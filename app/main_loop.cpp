#include "app/main_loop.h"

#include <GL/gl.h>

#include "app/event_handler.h"
#include "app/view.h"
#include "assets/music.h"
#include "platform/platform.h"

namespace {

// SDL on X11 holds a focus change back for 200 ms and reports it only when
// events are next pumped; after a platform message the inactive wait is
// therefore limited to a little longer than that.
constexpr int kFocusSettleMs = 250;

}  // namespace

void RunCloseSequence() {
    ShutdownMusic();
    CloseDisplay();
    PostQuit(0);
}

int RunMainLoop() {
    // Every platform message wakes the wait, so none can set a held-back focus
    // change going unnoticed.
    ListenToPlatformMessages();
    for (;;) {
        PlatformEvent event;
        if (PollPlatformEvent(&event) != 0) {
            if (event.kind == PlatformEventKind::kQuit) return event.code;
            HandlePlatformEvent(event);
        }
        if (IsDisplayActive() && DisplayWindowOpen()) {
            RenderFrame();
            glFlush();
            PresentFrame();
        } else {
            // Sleeps until an event arrives and leaves it for the next pass; with
            // no platform message in flight it sleeps for as long as it takes.
            WaitForPlatformEvent(TakePlatformMessageSeen() ? kFocusSettleMs : -1);
        }
    }
}
