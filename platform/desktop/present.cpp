#include "platform/sdl/present.h"

#include <SDL.h>

#include <chrono>
#include <thread>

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
};

PresentState present = {};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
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
    SDL_GL_SwapWindow(window);
    BindShowPicture();
    if (present.paced) SleepUntilNs(PaceAfterPresent(&present.pacing, NowNs()));
}

void StopPresenting() {
    DropPictureScaler(&present.scaler);
    present = {};
}
