// What SDL does alone is not enough on Windows: it hooks only the C library's
// SIGINT (Ctrl-C), and only notes it for the next pump, which an inactive
// show's wait in GetMessage never reaches; Ctrl-Break (SIGBREAK) and a closed
// console end the process where it stands, without the close sequence. This
// handler, added after SDL's, is asked first and posts SDL_QUIT itself for each.
#include <windows.h>

#include <SDL.h>

#include "platform/platform.h"

namespace {

struct ConsoleStopState {
    SRWLOCK lock;   // held while posting, so that SDL_Quit never runs beneath a post
    int listening;  // 1 between CatchConsoleStops and ReleaseConsoleStops
};

ConsoleStopState consoleStop = {};

bool EndsTheShow(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
           event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// The console runs this on a thread of its own; SDL_PushEvent may be called
// from any thread and wakes a loop that waits for events.
BOOL WINAPI EndShowOnConsoleStop(DWORD event) {
    if (!EndsTheShow(event)) return FALSE;
    AcquireSRWLockExclusive(&consoleStop.lock);
    if (consoleStop.listening) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    ReleaseSRWLockExclusive(&consoleStop.lock);
    // For a closed console, a logoff or a shutdown, Windows ends the process as
    // soon as this returns (or after about 5 s): wait, so that the main thread
    // finishes the close sequence and ends the process first, with its own code.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void CatchConsoleStops() {
    AcquireSRWLockExclusive(&consoleStop.lock);
    consoleStop.listening = 1;
    ReleaseSRWLockExclusive(&consoleStop.lock);
    SetConsoleCtrlHandler(EndShowOnConsoleStop, TRUE);
}

void ReleaseConsoleStops() {
    SetConsoleCtrlHandler(EndShowOnConsoleStop, FALSE);
    AcquireSRWLockExclusive(&consoleStop.lock);
    consoleStop.listening = 0;
    ReleaseSRWLockExclusive(&consoleStop.lock);
}
