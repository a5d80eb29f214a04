// A capture's stops are the platform's stop requests; the one that ends the
// program at once first removes the files still being written.
#include "capture/stop_signals.h"

#include "capture/files/temporary_names.h"
#include "platform/platform.h"

void CatchStopSignals() { CatchStopRequests(RemoveNotedTemporaryFiles); }

void RestoreStopSignals() { RestoreStopRequests(); }

int StopSignal() { return StopRequest(); }

void KeepStopSignalsFromThisThread() { KeepStopRequestsFromThisThread(); }
