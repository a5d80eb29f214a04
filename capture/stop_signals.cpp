#include "capture/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "capture/temporary_names.h"

namespace {

struct StopSignalState {
    struct sigaction previousInt;
    struct sigaction previousTerm;
    struct sigaction previousHup;
    struct sigaction previousPipe;
    struct sigaction previousGone;
};

volatile sig_atomic_t stopSignal = 0;
std::atomic<int> endBegun{0};
StopSignalState signals = {};

// Ends the program by the signal, as if it were not caught, but first
// removes the names of the files still being written. Once only: a worker's
// kCaptureGoneSignal may come again, to another thread, while the first is
// still removing them (it comes each time the dying capture hands its
// children on), and that thread must not end the program before then.
void EndAtOnce(int signal) {
    if (endBegun.exchange(1) != 0) {
        for (;;) pause();
    }
    RemoveNotedTemporaryFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The second signal ends the program at once.
void NoteStopSignal(int signal) {
    if (stopSignal != 0) {
        EndAtOnce(signal);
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
    struct sigaction gone = {};
    gone.sa_handler = EndAtOnce;
    sigemptyset(&gone.sa_mask);
    sigaction(kCaptureGoneSignal, &gone, &signals.previousGone);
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
    sigaction(kCaptureGoneSignal, &signals.previousGone, nullptr);
}

int StopSignal() { return stopSignal; }

void KeepStopSignalsFromThisThread() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigaddset(&stops, kCaptureGoneSignal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}
