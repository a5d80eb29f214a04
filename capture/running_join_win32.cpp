#include "capture/running_join.h"

// ffmpeg on Windows opens its inputs by name and has no pipe of ours to read
// a segment from: the segments are joined after the drawing.

int RunningJoinAvailable(const OutputKind&) { return 0; }

int StartRunningJoin(const RunningJoinSettings&) { return 1; }

void SegmentWritten(uint64_t) {}

int FinishRunningJoin(int* soundEncoded) {
    *soundEncoded = 0;
    return 1;
}

void AbandonRunningJoin() {}
