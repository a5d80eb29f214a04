// The start-up error box on Windows. SDL's box runs its modal loop on this
// thread, and Ctrl-C, Ctrl-Break or a closed console arrive on a thread of the
// console's: that thread closes the box as its close box would, so the program
// goes on as after OK (exit 1, the display mode restored), as SIGINT and
// SIGTERM do on Linux. Added after SDL's own hook, the handler is asked first.
#include <windows.h>

#include <SDL.h>

#include <atomic>
#include <cwchar>

#include "platform/platform.h"

namespace {

constexpr DWORD kBoxWaitMs = 5000;  // for a box still being made when the stop comes

struct StartupErrorBoxState {
    DWORD boxThread;           // the thread whose modal loop shows the box
    std::atomic<int> boxUp;    // 1 while SDL_ShowSimpleMessageBox has not returned
    std::atomic<int> closed;   // a box of that thread was sent WM_CLOSE
};

StartupErrorBoxState box = {};

// The box is a dialog window (class "#32770") of the thread that shows it,
// SDL's own dialog and a task dialog alike.
BOOL CALLBACK CloseDialog(HWND window, LPARAM) {
    wchar_t className[16];
    if (GetClassNameW(window, className, 16) > 0 && std::wcscmp(className, L"#32770") == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        box.closed = 1;
    }
    return TRUE;
}

bool StopsTheProgram(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
           event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI CloseBoxOnConsoleStop(DWORD event) {
    if (!StopsTheProgram(event)) return FALSE;
    box.closed = 0;
    for (DWORD waited = 0; box.boxUp && !box.closed && waited < kBoxWaitMs; waited += 20) {
        EnumThreadWindows(box.boxThread, CloseDialog, 0);
        if (!box.closed) Sleep(20);
    }
    // For a closed console, a logoff or a shutdown, Windows ends the process as
    // soon as this returns: wait, so that the main thread's exit 1 comes first.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void ShowStartupError(int code) {
    const char* text = DisplayErrorText(code);
    if (text == nullptr) return;
    box.boxThread = GetCurrentThreadId();
    box.boxUp = 1;
    SetConsoleCtrlHandler(CloseBoxOnConsoleStop, TRUE);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
    box.boxUp = 0;
    SetConsoleCtrlHandler(CloseBoxOnConsoleStop, FALSE);
}
