// Ctrl-C (or Ctrl-Break) in the console the show was started from must end it
// through its close sequence: exit 0, the window gone. Runs in a console of its
// own (scripts/test-windows.sh starts it with wineconsole), starts
// quenmar-intro.exe --windowed in that console, finds its window by class and
// title, sends the event to everything in the console, and writes what it saw
// to a log file.
//   console_stop_check.exe PROGRAM LOG c|break active|inactive
// Exit 0: the show ended as it should; 1: it did not; 77: this console cannot
// send the event (wine cannot send Ctrl-Break).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kWaitMs = 30000;

std::FILE* logFile = nullptr;

void Note(const char* text, unsigned long value = 0) {
    std::fprintf(logFile, "%s %lu\n", text, value);
    std::fflush(logFile);
}

// This program stays: the event is for the show.
BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

// The show's window: the intro's class name and title, owned by the started process.
HWND FindShowWindow(DWORD processId) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"PravoXClassName", L"Quenmar#1 intro")) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

// Another window of ours takes the foreground, so the show is inactive: it
// draws nothing and sleeps until an event arrives.
HWND TakeTheForeground() {
    HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    const DWORD until = GetTickCount() + 2000;
    while (GetTickCount() < until) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    return other;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 1;
    logFile = _wfopen(argv[2], L"w");
    if (logFile == nullptr) return 1;
    const std::wstring event = argv[3];
    const std::wstring state = argv[4];
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" --windowed";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION show = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &show)) {
        Note("CreateProcessW failed", GetLastError());
        return 1;
    }
    SetConsoleCtrlHandler(KeepRunning, TRUE);
    HWND window = nullptr;
    for (DWORD waited = 0; window == nullptr && waited < kWaitMs; waited += 100) {
        window = FindShowWindow(show.dwProcessId);
        if (window == nullptr) Sleep(100);
    }
    if (window == nullptr) {
        Note("no window of class PravoXClassName titled \"Quenmar#1 intro\"");
        TerminateProcess(show.hProcess, 3);
        return 1;
    }
    Note("window of class PravoXClassName found");
    Sleep(2000);  // the credits are up
    HWND other = nullptr;
    if (state == L"inactive") {
        other = TakeTheForeground();
        Note("foreground is another window", GetForegroundWindow() == other ? 1 : 0);
    }
    const DWORD sent = event == L"break" ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
    if (!GenerateConsoleCtrlEvent(sent, 0)) {
        Note("GenerateConsoleCtrlEvent failed", GetLastError());
        TerminateProcess(show.hProcess, 3);
        return 77;
    }
    const DWORD waited = WaitForSingleObject(show.hProcess, kWaitMs);
    if (waited != WAIT_OBJECT_0) {
        Note("the show still runs after the event");
        TerminateProcess(show.hProcess, 3);
        return 1;
    }
    DWORD code = 1;
    GetExitCodeProcess(show.hProcess, &code);
    Note("exit code", code);
    const bool gone = !IsWindow(window);
    Note("window gone", gone ? 1 : 0);
    if (other != nullptr) DestroyWindow(other);
    return code == 0 && gone ? 0 : 1;
}
