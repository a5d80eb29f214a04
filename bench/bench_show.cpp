/*
 * Drives the show for the benchmarks, from opening the display to reading back pixels.
 * OpenBenchShow comes first, since the drawing calls need its GL context. ReplayShowTo restarts
 * the show and leaves the playing to PlayCheaplyTo, after which DrawIntroFrame can repeat the
 * moment reached.
 */
#include "bench/bench_show.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>

#include "base/display_settings.h"
#include "timeline/show_driver.h"
#include "app/view.h"
#include "platform/platform.h"
#include "platform/sdl/show_picture.h"

namespace {

// Any start tick will do; away from 0 so that nothing leans on a zero clock.
constexpr uint32_t kStartTick = 100000;

void IgnoreEvent(const PlatformEvent&) {}

}  // namespace

int OpenBenchShow() {
    DisplayOptions options = kDefaultDisplayOptions;
    options.vsync = 0;  // frames as fast as they come: the cost of drawing is what is timed
    ChooseDisplayOptions(options);
    // The final 0 takes the place of the settings' fullscreen value, so the bench stays windowed
    // whatever QUENMAR_FULLSCREEN says.
    const int code = OpenDisplay(IgnoreEvent, kWindowTitle, kDisplaySettings.width, kDisplaySettings.height,
                                 kDisplaySettings.colourBits, 0);
    if (code != 0) {
        std::fprintf(stderr, "bench: cannot open the display: %s (%s)\n", DisplayErrorText(code), SDL_GetError());
        return 1;
    }
    SetupView(kDisplaySettings.width, kDisplaySettings.height);
    return 0;
}

int ReplayShowTo(uint32_t showMs, uint32_t frameMs) {
    if (StartShowAt(kStartTick) != 0) {
        std::fprintf(stderr, "bench: the assets did not load\n");
        return 1;
    }
    PlayCheaplyTo(showMs, frameMs);
    return 0;
}

void PlayCheaplyTo(uint32_t showMs, uint32_t frameMs) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    PlayShowTo(showMs, frameMs);
    glDisable(GL_SCISSOR_TEST);
    // Waits for the replay's queued work, which would otherwise be charged to the first frame
    // timed afterwards.
    glFinish();
}

void DrawIntroFrame() {
    RenderFrame();
    glFlush();
    PresentFrame();
    glFinish();
}

std::vector<unsigned char> ReadFrame() {
    // Four bytes a pixel: 640 x 480 x 4 = 1228800.
    std::vector<unsigned char> rgba(static_cast<size_t>(kDisplaySettings.width) * kDisplaySettings.height * 4);
    ReadShowPicture(rgba.data());
    return rgba;
}

void CloseBenchShow() {
    EndShow();
    CloseDisplay();
    SDL_Quit();
}
