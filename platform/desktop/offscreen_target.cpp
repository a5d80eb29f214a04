/*
 * Draws the show through a hidden window's GL context and hands frames back as RGBA bytes. One
 * static state holds the window, the context and, when the frame's size differs from the
 * picture's, a second framebuffer to scale into. Opening comes first and closes any earlier
 * target; then frames are drawn into the bound show picture and read back. A failed opening step
 * goes through Fail, which undoes the earlier ones.
 */
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>

#include "base/display_settings.h"
#include "platform/desktop/offscreen_video.h"
#include "platform/desktop/picture_scaling.h"
#include "platform/sdl/gl_attributes.h"
#include "platform/sdl/show_picture.h"

namespace {

struct OffscreenState {
    SDL_Window* window;
    SDL_GLContext context;
    // The frame the picture is scaled into when its size differs; 0 otherwise.
    unsigned frameFramebuffer;
    unsigned frameColour;
    int32_t frameWidth;
    int32_t frameHeight;
    PictureScaler scaler;
};

OffscreenState target = {};

// Set once the video subsystem and the GL library are up, and never reset:
// both stay for the rest of the process. Unloading the GL driver (as
// destroying SDL's last GL window would) leaves its allocations behind, and
// the next capture would only load it again.
int videoStarted = 0;

// Prints before closing, as the SDL calls made while closing could replace the error; returns 1 so
// that callers can pass it straight on.
int Fail(const char* what) {
    std::fprintf(stderr, "quenmar-intro: %s: %s\n", what, SDL_GetError());
    CloseOffscreenTarget();
    return 1;
}

}  // namespace

int OpenOffscreenTarget(int32_t width, int32_t height) { return OpenScaledOffscreenTarget(width, height, width, height); }

int OpenScaledOffscreenTarget(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight) {
    CloseOffscreenTarget();
    if (!videoStarted) {
        if (StartOffscreenVideo() != 0) return Fail("no video driver for the capture");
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
    target.frameWidth = frameWidth;
    target.frameHeight = frameHeight;
    target.scaler.scaling = Scaling::kSharp;
    if (frameWidth != width || frameHeight != height) {
        // Without framebuffer objects the calls table is empty and this fails, so a frame of
        // another size needs them.
        if (MakeColourFramebuffer(frameWidth, frameHeight, &target.frameFramebuffer, &target.frameColour) != 0) {
            SDL_SetError("no framebuffer of %dx%d", static_cast<int>(frameWidth), static_cast<int>(frameHeight));
            return Fail("cannot make the capture's frame");
        }
        // The new framebuffer was left bound; drawing has to go to the picture again.
        BindShowPicture();
    }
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
    if (target.frameFramebuffer == 0) {
        ReadShowPicture(pixels);
        return;
    }
    // Leaves the frame's framebuffer bound for reading, which the read below depends on. The
    // caller's buffer needs frame width x height x 4 bytes: 8294400 at 1920 x 1080.
    ScaleShowPicture(&target.scaler, target.frameFramebuffer, target.frameWidth, target.frameHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, target.frameWidth, target.frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    BindShowPicture();
}

void CloseOffscreenTarget() {
    if (target.context != nullptr) {
        SDL_GL_MakeCurrent(target.window, target.context);
        // The scaler and the frame go before CloseShowPicture, which empties the calls table they
        // are deleted through; all of it needs this context current.
        DropPictureScaler(&target.scaler);
        const FramebufferCalls& gl = ShowPictureCalls();
        if (target.frameFramebuffer != 0) gl.deleteFramebuffers(1, &target.frameFramebuffer);
        if (target.frameColour != 0) gl.deleteRenderbuffers(1, &target.frameColour);
        CloseShowPicture();
        SDL_GL_MakeCurrent(target.window, nullptr);
        SDL_GL_DeleteContext(target.context);
    }
    if (target.window != nullptr) SDL_DestroyWindow(target.window);
    target = {};
}
