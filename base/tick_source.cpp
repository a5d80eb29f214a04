/*
 * Keeps one process-wide clock state, whose manual flag decides at each read where the ticks come
 * from.
 */
#include "base/tick_source.h"

#include <chrono>

namespace {

struct TickSourceState {
    int manual;
    uint32_t manualNow;
};

TickSourceState ticks = {};

}  // namespace

uint32_t ReadTickCount() {
    if (ticks.manual) return ticks.manualNow;
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count();
    // Keeps the low 32 bits, so the count wraps about every 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void UseManualTickSource(uint32_t now) {
    ticks.manual = 1;
    ticks.manualNow = now;
}

// Does not switch modes: under the system clock the stored value is not read.
void SetManualTicks(uint32_t now) { ticks.manualNow = now; }

void AdvanceManualTicks(uint32_t milliseconds) { ticks.manualNow += milliseconds; }

void UseSystemTickSource() { ticks = {}; }
