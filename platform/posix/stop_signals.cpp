// The stop requests as POSIX signals: SIGINT, SIGTERM and SIGHUP, and in a
// child told of this program's death, kProgramGoneSignal.
#include "platform/platform.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/posix/child_tie.h"

namespace {

struct StopSignalState {
    struct sigaction previousInt;
    struct sigaction previousTerm;
    struct sigaction previousHup;
    struct sigaction previousPipe;
    struct sigaction previousGone;
    void (*beforeEndingAtOnce)();
};

volatile sig_atomic_t stopSignal = 0;
std::atomic<int> endBegun{0};
StopSignalState signals = {};

// Ends the program by the signal, as if it were not caught, but first
// lets the caller clean up (the capture removes the names of the files still
// being written). Once only: a child's kProgramGoneSignal may come again, to
// another thread, while the first is still at it (it comes each time the
// dying program hands its children on), and that thread must not end the
// program before then.
void EndAtOnce(int signal) {
    if (endBegun.exchange(1) != 0) {
        for (;;) pause();
    }
    if (signals.beforeEndingAtOnce != nullptr) signals.beforeEndingAtOnce();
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

void CatchStopRequests(void (*beforeEndingAtOnce)()) {
    stopSignal = 0;
    signals.beforeEndingAtOnce = beforeEndingAtOnce;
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
    sigaction(kProgramGoneSignal, &gone, &signals.previousGone);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &signals.previousPipe);
}

void RestoreStopRequests() {
    sigaction(SIGINT, &signals.previousInt, nullptr);
    sigaction(SIGTERM, &signals.previousTerm, nullptr);
    sigaction(SIGHUP, &signals.previousHup, nullptr);
    sigaction(SIGPIPE, &signals.previousPipe, nullptr);
    sigaction(kProgramGoneSignal, &signals.previousGone, nullptr);
}

int StopRequest() { return stopSignal; }

void KeepStopRequestsFromThisThread() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigaddset(&stops, kProgramGoneSignal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void KeepBrokenPipesFromThisThread() {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}
