/*
 * Keeps the start tick and the show time, and sets the manual clock to their sum before a frame is
 * drawn or replayed.
 */
#include "timeline/show_driver.h"

#include "base/tick_source.h"
#include "timeline/show_frame.h"
#include "timeline/show_reset.h"

namespace {

struct ShowDriverState {
    uint32_t startTick;
    uint32_t showTime;
};

ShowDriverState driver = {};

}  // namespace

int StartShowAt(uint32_t startTick) {
    ResetShow();
    // Has to follow ResetShow, which ends by selecting the system clock.
    UseManualTickSource(startTick);
    driver = {startTick, 0};
    return InitGraphics();
}

uint32_t ShowTime() { return driver.showTime; }

void SetShowTime(uint32_t showTime) {
    driver.showTime = showTime;
    SetManualTicks(driver.startTick + showTime);  // modulo 2^32, as the tick counter wraps
}

void DrawShowFrameAt(uint32_t showTime) {
    SetShowTime(showTime);
    RenderFrame();
}

void ReplayShowFrameAt(uint32_t showTime) {
    SetShowTime(showTime);
    ReplayFrame();
}

void PlayShowTo(uint32_t showTime, uint32_t frameMs) {
    // With frameMs 40, going from 90 to 100 steps by the 10 left; frameMs must be above 0 or this
    // never ends.
    while (driver.showTime < showTime) {
        const uint32_t left = showTime - driver.showTime;
        DrawShowFrameAt(driver.showTime + (left < frameMs ? left : frameMs));
    }
}

void EndShow() {
    ResetShow();
    driver = {};
}
