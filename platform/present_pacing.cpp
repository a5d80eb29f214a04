#include "platform/present_pacing.h"

namespace {

constexpr int kUnknownRefreshHz = 60;

// One period after the last refresh waited for; a pass later than a whole
// period starts the count again from now rather than hurrying to catch up.
int64_t NextRefresh(PresentPacing* pacing, int64_t now) {
    pacing->due += pacing->period;
    if (pacing->due + pacing->period < now) pacing->due = now;
    return pacing->due > now ? pacing->due : now;
}

}  // namespace

void StartPacing(PresentPacing* pacing, int refreshHz, int swapIntervalTaken, int64_t now) {
    const int hz = refreshHz > 0 ? refreshHz : kUnknownRefreshHz;
    *pacing = {};
    pacing->period = 1000000000LL / hz;
    pacing->trusted = swapIntervalTaken != 0;
    pacing->sleeping = !pacing->trusted;
    pacing->due = now;
    pacing->passStart = now;
}

int64_t PaceAfterPresent(PresentPacing* pacing, int64_t now) {
    if (pacing->trusted) {
        pacing->busy += now - pacing->passStart;
        if (++pacing->measured == kPacingWindow) {
            const double fastest = kPacingMargin * static_cast<double>(pacing->period) * kPacingWindow;
            pacing->sleeping = static_cast<double>(pacing->busy) < fastest;
            pacing->measured = 0;
            pacing->busy = 0;
        }
    }
    if (!pacing->sleeping) {
        // The swap itself waited: the refresh is now.
        pacing->due = now;
        return now;
    }
    return NextRefresh(pacing, now);
}

int64_t PaceAfterSkip(PresentPacing* pacing, int64_t now) { return NextRefresh(pacing, now); }

void PassBegins(PresentPacing* pacing, int64_t now) { pacing->passStart = now; }
