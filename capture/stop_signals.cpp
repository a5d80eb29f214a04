#include "capture/stop_signals.h"

#include <signal.h>

#include <csignal>

namespace {

struct StopSignalState {
    struct sigaction previousInt;
    struct sigaction previousTerm;
    struct sigaction previousHup;
    struct sigaction previousPipe;
};

volatile sig_atomic_t stopSignal = 0;
StopSignalState signals = {};

void NoteStopSignal(int signal) {
    if (stopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

}  // namespace

void CatchStopSignals() {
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
