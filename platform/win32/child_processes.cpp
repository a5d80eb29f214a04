// Children tied to this program's life, Windows: one job object for the
// program, made at the first start and never closed here, that kills every
// process in it when its last handle closes. Only this program holds that
// handle (it is not inheritable), and the system closes it when the program
// ends, however it ends. A child starts suspended and runs only once it is in
// the job; its own children join the job with it. It inherits only the
// handles on its list (PROC_THREAD_ATTRIBUTE_HANDLE_LIST): no other handle of
// ours leaks into it.
#include "platform/platform.h"

#include <cerrno>
#include <vector>

#include "platform/win32/handles_and_text.h"

namespace {

// Null when the system gives no job; children then run untied.
HANDLE ProgramJob() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made == nullptr) return made;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it holds a space, a tab or a quote, or is empty; backslashes doubled
// only before a quote.
void AppendQuoted(std::wstring* line, const std::wstring& arg) {
    if (!line->empty()) *line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        *line += arg;
        return;
    }
    *line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') line->append(2 * backslashes + 1, L'\\');
        else line->append(backslashes, L'\\');
        backslashes = 0;
        *line += c;
    }
    line->append(2 * backslashes, L'\\');
    *line += L'"';
}

// An inheritable copy of the handle, or null.
HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

// The handles a child starts with: its standard ones, the list it may
// inherit (a handle at most once), and the copies made for it.
struct ChildHandles {
    HANDLE streams[3];
    std::vector<HANDLE> inherited;
    std::vector<HANDLE> copies;  // closed here once it has started
    HANDLE nul;

    void Inherit(HANDLE handle) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
        for (const HANDLE listed : inherited) {
            if (listed == handle) return;
        }
        inherited.push_back(handle);
    }

    // A stream: an inheritable copy of ours or of the descriptor, or NUL.
    HANDLE Stream(int given, DWORD ours) {
        HANDLE copy = nullptr;
        if (given == kChildSharesOurs) copy = Inheritable(GetStdHandle(ours));
        if (given >= 0) copy = Inheritable(HandleOf(given));
        if (copy != nullptr) copies.push_back(copy);
        const HANDLE stream = copy != nullptr ? copy : nul;
        Inherit(stream);
        return stream;
    }
};

// CreateProcessW of `program` with `line`, `environment` and `flags`, the
// handles given; it is in the program's job before its first instruction
// runs. TRUE when it started; GetLastError says why not.
BOOL StartInJob(const wchar_t* program, wchar_t* line, wchar_t* environment, DWORD flags, ChildHandles* handles,
                PROCESS_INFORMATION* process) {
    const HANDLE job = ProgramJob();
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributeBytes(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return FALSE;
    BOOL started = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles->inherited.data(),
                                             handles->inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    if (started) {
        STARTUPINFOEXW extended = {};
        extended.StartupInfo.cb = sizeof extended;
        extended.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        extended.StartupInfo.hStdInput = handles->streams[0];
        extended.StartupInfo.hStdOutput = handles->streams[1];
        extended.StartupInfo.hStdError = handles->streams[2];
        extended.lpAttributeList = attributes;
        started = CreateProcessW(program, line, nullptr, nullptr, TRUE,
                                 flags | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, environment, nullptr,
                                 &extended.StartupInfo, process);
    }
    const DWORD reason = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (!started) {
        SetLastError(reason);
        return FALSE;
    }
    // Where jobs do not nest (before Windows 8) a child of a process already
    // in a job cannot join ours; it stays in the one it inherited.
    if (job != nullptr) AssignProcessToJobObject(job, process->hProcess);
    if (ResumeThread(process->hThread) == static_cast<DWORD>(-1)) {
        const DWORD why = GetLastError();
        TerminateProcess(process->hProcess, 1);
        CloseHandle(process->hThread);
        CloseHandle(process->hProcess);
        *process = {};
        SetLastError(why);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int StartTiedChild(const ChildStart& start, ChildHandle* child) {
    // The line's first word is the program: a Windows program reads its name there.
    const std::wstring program = Wide(start.program);
    std::wstring line;
    AppendQuoted(&line, program);
    for (size_t i = 1; i < start.args->size(); ++i) AppendQuoted(&line, Wide((*start.args)[i]));
    std::wstring environment;
    if (start.environment != nullptr) {
        for (const std::string& entry : *start.environment) {
            environment += Wide(entry);
            environment += L'\0';
        }
        environment += L'\0';
    }

    ChildHandles handles = {};
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    handles.nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    if (handles.nul == INVALID_HANDLE_VALUE) handles.nul = nullptr;
    handles.streams[0] = handles.Stream(start.input, STD_INPUT_HANDLE);
    handles.streams[1] = handles.Stream(start.output, STD_OUTPUT_HANDLE);
    handles.streams[2] = handles.Stream(start.error, STD_ERROR_HANDLE);
    // Inherited in place, so the child knows each by its value (InheritedNumber);
    // the handle list keeps them from every other child. What it opens by path
    // it opens by the file's own name: nothing to inherit.
    for (const int fd : start.inherited) {
        const HANDLE handle = HandleOf(fd);
        if (handle != INVALID_HANDLE_VALUE && SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            handles.Inherit(handle);
        }
    }
    // Without a console of ours, a console program would open a window.
    DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (!start.sharesConsole || GetConsoleWindow() == nullptr) flags |= CREATE_NO_WINDOW;
    PROCESS_INFORMATION process = {};
    const BOOL started = StartInJob(program.c_str(), line.data(), start.environment != nullptr ? environment.data() : nullptr,
                                    flags, &handles, &process);
    const DWORD reason = GetLastError();
    for (const HANDLE copy : handles.copies) CloseHandle(copy);
    if (handles.nul != nullptr) CloseHandle(handles.nul);
    if (!started) return reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    CloseHandle(process.hThread);
    *child = reinterpret_cast<ChildHandle>(process.hProcess);
    return 0;
}

int WaitForChild(ChildHandle child) {
    const auto process = reinterpret_cast<HANDLE>(child);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return ended ? static_cast<int>(code) : -1;
}

void KillChild(ChildHandle child) {
    if (child != 0) TerminateProcess(reinterpret_cast<HANDLE>(child), 1);
}
