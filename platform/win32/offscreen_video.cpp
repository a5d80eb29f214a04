#include "platform/desktop/offscreen_video.h"

#include <SDL.h>

#include <cstdlib>

// SDL has no offscreen driver on Windows: its own driver makes the target's
// window, which stays hidden, and WGL gives that window its GL context.
int StartOffscreenVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the capture handles Ctrl-C itself
    // Read only by a Mesa opengl32.dll (llvmpipe), as on Linux; a user's choice stands.
    if (std::getenv("LP_NUM_THREADS") == nullptr) _putenv_s("LP_NUM_THREADS", "4");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 0 : 1;
}
