/*
 * Gives SDL the window class through its environment, keeping values already set.
 */
#include <cstdlib>

#include "platform/desktop/window_identity.h"

void NameWindowsForTheDesktop() {
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntryId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntryId, 0);
}
