// The one handler of the platform's events, on the desktop and the page alike:
// Esc and F12 post a close request, a close request closes the show in the
// host's way, the focus shows and hides the show, and the fullscreen toggles.
#pragma once

#include "platform/platform.h"

struct ShowHost {
    void (*closeShow)();     // the desktop's close sequence; the page's end screen
    int cursorFollowsFocus;  // 1: the cursor is hidden while the show has the focus
};

// Set before the display opens.
void HostShowIn(const ShowHost& host);

// The display's window procedure.
void HandlePlatformEvent(const PlatformEvent& event);

// 1 once if any other platform message arrived since the last call.
int TakePlatformMessageSeen();
