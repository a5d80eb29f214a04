// Preloaded into the program by the pacing tests: a GL driver that takes any
// swap interval and honours none, as wine's, a driver with vsync forced off,
// a VM's or a remote session's do. Xvfb's own GL refuses the interval, which
// would leave the program pacing itself by the old fallback.
#include <SDL.h>

namespace {

int asked = 0;  // the interval last accepted, as the driver reports it back

}  // namespace

extern "C" int SDL_GL_SetSwapInterval(int interval) {
    asked = interval;
    return 0;
}

extern "C" int SDL_GL_GetSwapInterval(void) { return asked; }
