// The stop requests as console control events.
#include "platform/platform.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

// The console runs the handler on a thread of its own, so the note is atomic.
std::atomic<int> stopSignal{0};
void (*beforeEnding)() = nullptr;

// What the POSIX build reports for the same event: Ctrl-C is SIGINT, Ctrl-Break
// SIGTERM, a closed console, logoff or shutdown SIGHUP's part.
int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return SIGINT;
        case CTRL_BREAK_EVENT: return SIGTERM;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: return 1;
        default: return 0;
    }
}

BOOL WINAPI NoteStopEvent(DWORD event) {
    const int signal = SignalOf(event);
    if (signal == 0) return FALSE;
    int none = 0;
    // A second request ends the program at once, as a second Ctrl-C does on
    // Linux, after the caller's last words.
    if (!stopSignal.compare_exchange_strong(none, signal)) {
        if (beforeEnding != nullptr) beforeEnding();
        ExitProcess(128 + static_cast<UINT>(signal));
    }
    // A closed console ends the process when the handler returns: give the
    // program the few seconds Windows allows to finish its files.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4000);
    return TRUE;
}

}  // namespace

void CatchStopRequests(void (*beforeEndingAtOnce)()) {
    stopSignal = 0;
    beforeEnding = beforeEndingAtOnce;
    SetConsoleCtrlHandler(NoteStopEvent, TRUE);
}

// Windows has no SIGPIPE: a write to a pipe whose reader is gone fails as it should.
void RestoreStopRequests() { SetConsoleCtrlHandler(NoteStopEvent, FALSE); }

int StopRequest() { return stopSignal.load(); }

// The console's events come on a thread of the system's own.
void KeepStopRequestsFromThisThread() {}

void KeepBrokenPipesFromThisThread() {}
