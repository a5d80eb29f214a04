// Polled millisecond timers. A timer never fires by itself: frame code asks
// whether its interval has passed and restarts it when it takes a step, so at
// most one step per timer happens per frame and lateness is never made up.
#pragma once

#include <cstdint>

struct TickTimer {
    uint32_t start;     // tick count at the last start or restart
    uint32_t interval;  // ms tested by TimerDue
};

// start := now, interval := interval. 0; 1 for a null timer.
int StartTimer(TickTimer* timer, uint32_t interval);

// 1 once (now - start) mod 2^32 >= interval; 0 for a null timer. A timer that
// was never started (all zero) is always due.
int TimerDue(const TickTimer* timer);

// (now - start) mod 2^32; 0 for a null timer.
uint32_t TimerAge(const TickTimer* timer);

// start := now, interval kept. The new start; 0 for a null timer.
uint32_t TimerRestart(TickTimer* timer);
