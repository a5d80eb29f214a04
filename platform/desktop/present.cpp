#include "platform/sdl/present.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/desktop/back_buffer_present.h"
#include "platform/desktop/picture_scaling.h"
#include "platform/sdl/show_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnknownRefreshHz = 60;

struct PresentState {
    int selfPaced;
    Clock::duration framePeriod;
    Clock::time_point nextFrame;
    PictureScaler scaler;  // the copy to the window
    int windowHasAlpha;  // the picture's alpha carries nothing: it must not make the window translucent
};

PresentState present = {};

// Sleeps until the next frame time; a frame later than one period starts the
// count again rather than hurrying to catch up.
void WaitForFrameTime() {
    const Clock::time_point now = Clock::now();
    present.nextFrame += present.framePeriod;
    if (present.nextFrame + present.framePeriod < now) present.nextFrame = now;
    if (present.nextFrame > now) std::this_thread::sleep_until(present.nextFrame);
}

}  // namespace

void StartPresenting(Scaling scaling, int vsync, int refreshHz) {
    present.scaler.scaling = scaling;
    present.selfPaced = 0;
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    present.windowHasAlpha = alphaBits > 0;
    if (!vsync) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) return;
    present.selfPaced = 1;
    const int hz = refreshHz > 0 ? refreshHz : kUnknownRefreshHz;
    present.framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    present.nextFrame = Clock::now();
}

void PresentPicture(SDL_Window* window) {
    if (window == nullptr) return;
    if (ShowPictureFramebuffer() != 0) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        ScaleShowPicture(&present.scaler, 0, width, height);
        if (present.windowHasAlpha) {
            const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            if (scissor) glDisable(GL_SCISSOR_TEST);
            GLfloat clear[4] = {0, 0, 0, 0};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(mask[0], mask[1], mask[2], mask[3]);
            glClearColor(clear[0], clear[1], clear[2], clear[3]);
            if (scissor) glEnable(GL_SCISSOR_TEST);
        }
    }
    if (ShowPictureFramebuffer() == 0) PresentBackBufferPicture(window, present.scaler.scaling);
    SDL_GL_SwapWindow(window);
    BindShowPicture();
    if (present.selfPaced) WaitForFrameTime();
}

void StopPresenting() {
    DropPictureScaler(&present.scaler);
    StopBackBufferPresent();
    present = {};
}
