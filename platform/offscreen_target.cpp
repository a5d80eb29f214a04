#include "platform/offscreen_target.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "app/display_settings.h"
#include "platform/gl_attributes.h"
#include "platform/show_picture.h"

namespace {

struct OffscreenState {
    SDL_Window* window;
    SDL_GLContext context;
};

OffscreenState target = {};

// Set once the video subsystem and the GL library are up, and never reset:
// both stay for the rest of the process. Unloading the GL driver (as
// destroying SDL's last GL window would) leaves its allocations behind, and
// the next capture would only load it again.
int videoStarted = 0;

constexpr const char* kRasteriserThreads = "4";

bool HasDisplayServer() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// The user's choice of driver stands; without one, a desktop is tried first and
// the offscreen driver serves when there is none or it cannot be reached. A
// video subsystem that is already up (a test program's) is used as it is.
int StartVideo() {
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

// Prints before closing, because the SDL calls made while closing could replace the error text.
int Fail(const char* what) {
    std::fprintf(stderr, "quenmar-intro: %s: %s\n", what, SDL_GetError());
    CloseOffscreenTarget();
    return 1;
}

}  // namespace

int OpenOffscreenTarget(int32_t width, int32_t height) {
    CloseOffscreenTarget();
    if (!videoStarted) {
        if (StartVideo() != 0) return Fail("no video driver for the capture");
        if (SDL_GL_LoadLibrary(nullptr) != 0) return Fail("no GL library for the capture");
        videoStarted = 1;
    }
    RequestGlAttributes(kDisplaySettings.colourBits);
    target.window = SDL_CreateWindow("Quenmar#1 intro capture", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                     height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (target.window == nullptr) return Fail("cannot create the capture's window");
    target.context = SDL_GL_CreateContext(target.window);
    if (target.context == nullptr) return Fail("cannot create the capture's GL context");
    if (SDL_GL_MakeCurrent(target.window, target.context) != 0) return Fail("cannot use the capture's GL context");
    if (OpenShowPicture(width, height) != 0) return Fail("cannot draw off screen");
    return 0;
}

int OffscreenTargetOpen() { return target.context != nullptr; }

int UseOffscreenTarget() {
    if (target.context == nullptr) return 1;
    if (SDL_GL_MakeCurrent(target.window, target.context) != 0) return 1;
    BindShowPicture();
    return 0;
}

void ReadOffscreenFrame(uint8_t* pixels) {
    if (target.context == nullptr) return;
    ReadShowPicture(pixels);
}

void CloseOffscreenTarget() {
    if (target.context != nullptr) {
        SDL_GL_MakeCurrent(target.window, target.context);
        CloseShowPicture();
        SDL_GL_MakeCurrent(target.window, nullptr);
        SDL_GL_DeleteContext(target.context);
    }
    if (target.window != nullptr) SDL_DestroyWindow(target.window);
    target = {};
}

const char* OffscreenVideoDriver() {
    const char* name = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return name != nullptr ? name : "";
}
