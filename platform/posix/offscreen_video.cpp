#include "platform/desktop/offscreen_video.h"

#include <SDL.h>

#include <cstdlib>

namespace {

constexpr const char* kRasteriserThreads = "4";

bool HasDisplayServer() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

// The user's choice of driver stands; without one, a desktop is tried first and
// the offscreen driver serves when there is none or it cannot be reached. A
// video subsystem that is already up (a test program's) is used as it is.
int StartOffscreenVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the capture handles Ctrl-C itself
    // Mesa's software rasteriser syncs all its threads on every frame; with the
    // PNG encoders busy on the other cores, a few threads draw a frame sooner
    // than one per core (measured: 2.5x faster on 15 cores). A user's choice stands.
    setenv("LP_NUM_THREADS", kRasteriserThreads, 0);
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool userChose = chosen != nullptr && chosen[0] != '\0';
    if (!userChose && !HasDisplayServer()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return 0;
    if (userChose || !HasDisplayServer()) return 1;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 0 : 1;
}
