// The millisecond tick counter that paces the whole show: the system's monotonic
// clock reduced to 32 bits, or a manual clock that tests and the offline capture
// set and advance themselves. All arithmetic on ticks is modulo 2^32.
#pragma once

#include <cstdint>

uint32_t ReadTickCount();

// From now on ReadTickCount returns `now` until it is set or advanced again.
void UseManualTickSource(uint32_t now);
void SetManualTicks(uint32_t now);
void AdvanceManualTicks(uint32_t milliseconds);

// Back to the system clock.
void UseSystemTickSource();
