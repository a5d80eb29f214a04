/*
 * Keeps the start tick, frame count and present tick of one manual clock. StartFreshShow must come
 * first; RunShowFrame then sets the tick before it renders, so a frame sees its own time.
 */
#include "support/show_driver.h"

#include "app/view.h"
#include "assets/asset_loader.h"
#include "timeline/show_reset.h"
#include "timeline/tick_source.h"

namespace {

struct ShowClock {
    uint32_t start;
    uint32_t frames;
    uint32_t now;
};

ShowClock showClock = {};


}  // namespace

bool StartFreshShow(uint32_t start) {
    UseManualTickSource(start);
    showClock = {start, 0, start};
    ResetShow();
    ResetAssets();
    return InitGraphics() == 0;
}

uint32_t RunShowFrame() {
    showClock.now += SixtyFpsFrameLength(showClock.frames++);
    SetManualTicks(showClock.now);
    RenderFrame();
    return ShowTime();
}

uint32_t NextFrameTime() { return ShowTime() + SixtyFpsFrameLength(showClock.frames); }

uint32_t ShowTime() { return showClock.now - showClock.start; }

void EndShow() {
    ResetShow();
    UseSystemTickSource();
}

// Three frames make 16 + 17 + 17 = 50 ms, exactly 60 fps.
uint32_t SixtyFpsFrameLength(uint32_t frame) { return frame % 3 == 0 ? 16 : 17; }
