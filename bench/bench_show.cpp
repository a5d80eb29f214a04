#include "bench/bench_show.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>

#include "platform/display.h"
#include "app/display_settings.h"
#include "app/view.h"
#include "platform/show_picture.h"
#include "assets/asset_loader.h"
#include "timeline/sequencer.h"
#include "timeline/show_reset.h"
#include "timeline/tick_source.h"

namespace {

// Any start tick will do; away from 0 so that nothing leans on a zero clock.
constexpr uint32_t kStartTick = 100000;

struct BenchShowState {
    uint32_t now;
};

BenchShowState bench = {};

void IgnoreEvent(const SDL_Event&) {}

}  // namespace

int OpenBenchShow() {
    UseManualTickSource(kStartTick);
    bench.now = kStartTick;
    DisplayOptions options = kDefaultDisplayOptions;
    options.vsync = 0;  // frames as fast as they come: the cost of drawing is what is timed
    ChooseDisplayOptions(options);
    const int code = OpenDisplay(IgnoreEvent, kWindowTitle, kDisplaySettings.width, kDisplaySettings.height,
                                 kDisplaySettings.colourBits, 0);
    if (code != 0) {
        std::fprintf(stderr, "bench: cannot open the display: %s (%s)\n", DisplayErrorText(code), SDL_GetError());
        return 1;
    }
    SetupView(kDisplaySettings.width, kDisplaySettings.height);
    if (InitGraphics() != 0) {
        std::fprintf(stderr, "bench: the assets did not load\n");
        return 1;
    }
    return 0;
}

void ReplayShowTo(uint32_t showMs, uint32_t frameMs) {
    bench.now = kStartTick;
    SetManualTicks(bench.now);
    ResetShow();
    StartTimeline();
    PlayShowTo(showMs, frameMs);
}

void PlayShowTo(uint32_t showMs, uint32_t frameMs) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    while (bench.now - kStartTick < showMs) {
        const uint32_t left = showMs - (bench.now - kStartTick);
        bench.now += left < frameMs ? left : frameMs;
        SetManualTicks(bench.now);
        RenderFrame();
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();
}

void AdvanceShowClock(uint32_t ms) {
    bench.now += ms;
    SetManualTicks(bench.now);
}

uint32_t ShowClock() { return bench.now - kStartTick; }

void DrawIntroFrame() {
    RenderFrame();
    glFlush();
    PresentFrame();
    glFinish();
}

std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> rgba(static_cast<size_t>(kDisplaySettings.width) * kDisplaySettings.height * 4);
    ReadShowPicture(rgba.data());
    return rgba;
}

void CloseBenchShow() {
    CloseDisplay();
    UseSystemTickSource();
    SDL_Quit();
}
