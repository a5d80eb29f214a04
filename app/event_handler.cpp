#include "app/event_handler.h"

namespace {

struct HandlerState {
    ShowHost host;
    int focused;              // the last focus state the window reported
    int platformMessageSeen;  // a platform message arrived since it was last taken
};

HandlerState handler = {};

// The window's focus comes in changes, each counted once against the cursor;
// the page's visibility is simply what it says.
void SetFocus(int focused) {
    if (handler.host.cursorFollowsFocus == 0) {
        SetDisplayActive(focused);
        return;
    }
    if (focused == handler.focused) return;
    handler.focused = focused;
    SetDisplayActive(focused);
    ShowCursorCounted(!focused);  // hidden while active, shown while not
}

}  // namespace

void HostShowIn(const ShowHost& host) { handler.host = host; }

void HandlePlatformEvent(const PlatformEvent& event) {
    switch (event.kind) {
        case PlatformEventKind::kCloseRequest:
            if (handler.host.closeShow != nullptr) handler.host.closeShow();
            break;
        case PlatformEventKind::kEndKey:
            PostCloseRequest();
            break;
        case PlatformEventKind::kFocusGained:
            SetFocus(1);
            break;
        case PlatformEventKind::kFocusLost:
            SetFocus(0);
            break;
        case PlatformEventKind::kToggleFullscreen:
            ToggleDisplayFullscreen();
            break;
        case PlatformEventKind::kOtherMessage:
            handler.platformMessageSeen = 1;
            break;
        case PlatformEventKind::kQuit:
        case PlatformEventKind::kNothing:
            break;  // the loop ends on the quit; everything else does nothing
    }
}

int TakePlatformMessageSeen() {
    const int seen = handler.platformMessageSeen;
    handler.platformMessageSeen = 0;
    return seen;
}
