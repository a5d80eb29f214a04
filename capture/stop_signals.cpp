/*
 * Turns the first stop signal into a number that the capture has to poll through StopSignal.
 * CatchStopSignals saves the earlier handlers in `signals` and RestoreStopSignals puts them back,
 * so the two must be paired: a second catch in between would save NoteStopSignal as the earlier
 * handler. SIGPIPE is ignored for the same span.
 */
#include "capture/stop_signals.h"

#include <signal.h>

#include <csignal>

#include "capture/temporary_names.h"

namespace {

struct StopSignalState {
    struct sigaction previousInt;
    struct sigaction previousTerm;
    struct sigaction previousHup;
    struct sigaction previousPipe;
};

volatile sig_atomic_t stopSignal = 0;
StopSignalState signals = {};

// The second signal ends the program by that signal, as if it were not
// caught, but first removes the names of the files still being written.
void NoteStopSignal(int signal) {
    if (stopSignal != 0) {
        RemoveNotedTemporaryFiles();
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one ends the program
        // only once this handler returns.
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

}  // namespace

void CatchStopSignals() {
    // Cleared before the handlers go in: a number left from an earlier capture would make the
    // first signal act as the second.
    stopSignal = 0;
    struct sigaction stop = {};
    stop.sa_handler = NoteStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    sigaction(SIGINT, &stop, &signals.previousInt);
    sigaction(SIGTERM, &stop, &signals.previousTerm);
    sigaction(SIGHUP, &stop, &signals.previousHup);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &signals.previousPipe);
}

void RestoreStopSignals() {
    sigaction(SIGINT, &signals.previousInt, nullptr);
    sigaction(SIGTERM, &signals.previousTerm, nullptr);
    sigaction(SIGHUP, &signals.previousHup, nullptr);
    sigaction(SIGPIPE, &signals.previousPipe, nullptr);
}

int StopSignal() { return stopSignal; }

void KeepStopSignalsFromThisThread() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}
