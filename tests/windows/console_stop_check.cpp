// Ctrl-C (or Ctrl-Break) in the console the show was started from must end it
// through its close sequence: exit 0, the window gone; a capture must stop
// after the frame in hand with 130 (143); the start-up error box must go, and
// the program end as after its OK button, with 1. Runs in a console of its own
// (scripts/test-windows.sh starts it with wineconsole), starts quenmar-intro.exe
// in that console (--windowed, a long capture into DIR, or --display 9 for
// the box), waits for its window (found by class and title), its tenth frame
// or its box, sends the event to everything in the console, and writes what it
// saw to a log file.
//   console_stop_check.exe PROGRAM LOG c|break active|inactive|box
//   console_stop_check.exe PROGRAM LOG c|break capture DIR
// Exit 0: the program ended as it should; 1: it did not; 77: this console
// cannot send the event (wine cannot send Ctrl-Break).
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

HWND FindWindowOf(DWORD processId, const wchar_t* className, const wchar_t* title);

// The show's window: the intro's class name and title, owned by the started process.
HWND FindShowWindow(DWORD processId) { return FindWindowOf(processId, L"PravoXClassName", L"Quenmar#1 intro"); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A top-level window of the process, by class and title.
HWND FindWindowOf(DWORD processId, const wchar_t* className, const wchar_t* title) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, title)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return window;
    }
    return nullptr;
}

// The show: its window, once it is up. A capture: no window, but its tenth
// frame. The box: a dialog titled "Error".
bool Started(DWORD processId, const std::wstring& state, const std::wstring& captureDir, HWND* window) {
    if (state == L"capture") return Exists(captureDir + L"\\frame-000010.png");
    *window = state == L"box" ? FindWindowOf(processId, L"#32770", L"Error") : FindShowWindow(processId);
    return *window != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 && argc != 6) return 1;
    logFile = _wfopen(argv[2], L"w");
    if (logFile == nullptr) return 1;
    const std::wstring event = argv[3];
    const std::wstring state = argv[4];
    if (state == L"capture" && argc != 6) return 1;
    const std::wstring captureDir = state == L"capture" ? argv[5] : L"";
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    if (state == L"capture") command += L" --capture \"" + captureDir + L"\" --fps 5 --seconds 600";
    else command += state == L"box" ? L" --windowed --display 9" : L" --windowed";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION show = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &show)) {
        Note("CreateProcessW failed", GetLastError());
        return 1;
    }
    SetConsoleCtrlHandler(KeepRunning, TRUE);
    HWND window = nullptr;
    bool started = false;
    for (DWORD waited = 0; !started && waited < kWaitMs; waited += 100) {
        started = Started(show.dwProcessId, state, captureDir, &window);
        if (!started) Sleep(100);
    }
    if (!started) {
        Note(state == L"capture" ? "no tenth frame in the capture's folder"
             : state == L"box"   ? "no box titled \"Error\""
                                 : "no window of class PravoXClassName titled \"Quenmar#1 intro\"");
        TerminateProcess(show.hProcess, 3);
        return 1;
    }
    if (state == L"box") Note("the box is up");
    if (state == L"active" || state == L"inactive") {
        Note("window of class PravoXClassName found");
        Sleep(2000);  // the credits are up
    }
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
    if (state == L"capture") return code == (sent == CTRL_C_EVENT ? 130u : 143u) ? 0 : 1;
    const bool gone = !IsWindow(window);
    Note("window gone", gone ? 1 : 0);
    if (other != nullptr) DestroyWindow(other);
    return code == (state == L"box" ? 1u : 0u) && gone ? 0 : 1;
}
