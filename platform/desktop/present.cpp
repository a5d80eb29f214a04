#include "platform/sdl/present.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/desktop/back_buffer_present.h"
#include "platform/desktop/picture_change.h"
#include "platform/desktop/picture_scaling.h"
#include "platform/present_pacing.h"
#include "platform/sdl/show_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PresentState {
    int paced;  // 0 with --no-vsync: as fast as it can
    PresentPacing pacing;
    PictureScaler scaler;  // the copy to the window
    int windowHasAlpha;  // the picture's alpha carries nothing: it must not make the window translucent
    PictureChange change;
    int windowChanged;  // resized, exposed, shown, toggled: the window's content may be gone
    int presentedWidth;  // the drawable's size at the last present
    int presentedHeight;
};

PresentState present = {};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Any window event may have lost or moved what the window shows.
int WatchWindowEvents(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT) present.windowChanged = 1;
    return 1;
}

void SleepUntilNs(int64_t when) {
    if (when > NowNs()) std::this_thread::sleep_until(
        Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(when))));
    PassBegins(&present.pacing, NowNs());
}

}  // namespace

void StartPresenting(Scaling scaling, int vsync, int refreshHz) {
    present.scaler.scaling = scaling;
    present.paced = vsync != 0;
    present.windowChanged = 1;
    SDL_AddEventWatch(WatchWindowEvents, nullptr);
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    present.windowHasAlpha = alphaBits > 0;
    if (!vsync) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    const int taken = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    StartPacing(&present.pacing, refreshHz, taken, NowNs());
}

void PresentPicture(SDL_Window* window) {
    if (window == nullptr) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const int windowChanged =
        present.windowChanged || width != present.presentedWidth || height != present.presentedHeight;
    // The same picture as on screen, in the same window: nothing to scale or
    // swap; the pass waits for the refresh as a presented one would.
    if (!ShowPictureChanged(&present.change) && !windowChanged) {
        if (present.paced) SleepUntilNs(PaceAfterSkip(&present.pacing, NowNs()));
        return;
    }
    present.windowChanged = 0;
    present.presentedWidth = width;
    present.presentedHeight = height;
    if (ShowPictureFramebuffer() != 0) {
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
    if (present.paced) SleepUntilNs(PaceAfterPresent(&present.pacing, NowNs()));
}

void StopPresenting() {
    SDL_DelEventWatch(WatchWindowEvents, nullptr);
    DropPictureScaler(&present.scaler);
    StopBackBufferPresent();
    present = {};
}
