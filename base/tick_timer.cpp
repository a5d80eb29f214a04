/*
 * Measures elapsed time as an unsigned difference from a stored start tick, reading the clock anew
 * on each call.
 */
#include "base/tick_timer.h"

#include "base/tick_source.h"

int StartTimer(TickTimer* timer, uint32_t interval) {
    if (timer == nullptr) return 1;
    timer->start = ReadTickCount();
    timer->interval = interval;
    return 0;
}

int TimerDue(const TickTimer* timer) {
    if (timer == nullptr) return 0;
    // The difference survives a wrap: start 4294967290 and now 10 give 16 ms.
    return static_cast<uint32_t>(ReadTickCount() - timer->start) >= timer->interval ? 1 : 0;
}

uint32_t TimerAge(const TickTimer* timer) {
    if (timer == nullptr) return 0;
    return static_cast<uint32_t>(ReadTickCount() - timer->start);
}

uint32_t TimerRestart(TickTimer* timer) {
    if (timer == nullptr) return 0;
    timer->start = ReadTickCount();
    return timer->start;
}
