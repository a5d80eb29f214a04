// When a present may go: in step with the refresh by measurement, not by the
// driver's word. A driver may accept the swap interval and not honour it (wine,
// vsync forced off, a VM, a remote session): frames then come as fast as they
// are drawn. The pacing watches how long a pass takes on its own, from the end
// of the last wait to the swap's return, and sleeps to the refresh while passes
// come more than kPacingMargin faster than it; where the swap truly waits for
// the refresh, a pass takes a whole period and nothing is slept.
// Times are nanoseconds on one steady clock of the caller's.
#pragma once

#include <cstdint>

// Presents a decision is taken over.
constexpr int32_t kPacingWindow = 15;
// Passes shorter than this part of a period, on average, are too fast: more
// than 5% faster than the refresh.
constexpr double kPacingMargin = 0.95;

struct PresentPacing {
    int64_t period;     // the refresh's period
    int trusted;        // the driver took the swap interval: measure before sleeping
    int sleeping;       // passes come too fast: each waits for its refresh
    int64_t due;        // the refresh the last pass waited for, or the last present's return
    int64_t passStart;  // when the pass now running began: the last wait's end
    int32_t measured;   // presents in the window so far
    int64_t busy;       // their time from passStart to the swap's return, summed
};

// refreshHz 0 counts as 60. With swapIntervalTaken 0 the driver refused the
// interval: every pass sleeps to its refresh from the start.
void StartPacing(PresentPacing* pacing, int refreshHz, int swapIntervalTaken, int64_t now);

// A swap returned at `now`: when the next pass may begin (`now` for at once).
int64_t PaceAfterPresent(PresentPacing* pacing, int64_t now);

// A pass that presented nothing, its picture already on screen: it waits for
// the next refresh as a presented one would. When the next pass may begin.
int64_t PaceAfterSkip(PresentPacing* pacing, int64_t now);

// The wait is over at `now`: the next pass is measured from here.
void PassBegins(PresentPacing* pacing, int64_t now);
