// How a capture is stopped from outside: the first SIGINT, SIGTERM or SIGHUP
// (a closed terminal) ends it after the frame in hand, with every file
// complete; a second one ends the program at once, leaving no temporary file
// (capture/files/temporary_names.h). A dead ffmpeg shows as a failed write, not as SIGPIPE.
#pragma once

#include <csignal>

// Installs the handlers and clears any stop noted before. A capture's worker
// is told when its capture dies (ChildDeath::kTold, platform/platform.h),
// which ends it at once, as a second stop does.
void CatchStopSignals();

// The handlers that were there before CatchStopSignals.
void RestoreStopSignals();

// The signal that asked the capture to stop, or 0.
int StopSignal();

// Keeps the stop signals (and the news of the capture's death) from the calling thread,
// for a thread whose writes may wait on a slow file system: the signal that
// ends the program at once must always find a thread free to take it.
void KeepStopSignalsFromThisThread();
