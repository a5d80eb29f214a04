// The capture tests' programs and folders on Windows: CreateProcessW with
// chosen standard handles and an environment block of our own, a process
// handle to wait on, and a fresh folder under GetTempPathW.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>

#include "support/capture_files.h"

namespace {

struct ProgramRunsState {
    std::map<pid_t, HANDLE> started;  // StartIntro's processes, until WaitIntro
    unsigned folders;                 // TempDirs made by this process
};

ProgramRunsState runs = {};

// The first call only measures, the second converts. The explicit length keeps a terminator out of
// the count, and empty text returns early because the API rejects a length of 0.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

// One argument as the C library's command-line parser reads it back:
// quoted, with backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& argument) {
    // A run of backslashes is counted but held back until the character after it shows whether it
    // must be doubled.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the odd one escaping the quote: a\"b is
        // written as "a\\\"b". Before another character they stay n.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The '=' must come right after the name, so PATH matches "Path=x" but not "PATHEXT=x". Case is
// ignored, as Windows does for variable names.
bool SameName(const std::wstring& entry, const std::wstring& name) {
    if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
    return std::equal(name.begin(), name.end(), entry.begin(),
                      [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
}

// This process's environment with the changes made, as CreateProcessW's
// block: "NAME=value" entries, each ended by a NUL, and one NUL more.
std::wstring ChangedEnvironment(const EnvChanges& changes) {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    for (const std::string& change : changes) {
        const std::wstring wide = Wide(change);
        // Without an '=', find gives npos and substr takes the whole text as the name.
        const std::wstring name = wide.substr(0, wide.find(L'='));
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& entry) { return SameName(entry, name); }),
                      entries.end());
        // "NAME=value" replaces the entry removed above, while a bare "NAME" only removes it.
        // Changes apply in order, so the last one for a name wins.
        if (wide.find(L'=') != std::wstring::npos) entries.push_back(wide);
    }
    std::wstring result;
    for (const std::wstring& entry : entries) result += entry + L'\0';
    return result + L'\0';
}

// The TRUE in the attributes lets a child inherit the handle. The share flags let the file be read
// or deleted while another handle to it is open. A failure gives INVALID_HANDLE_VALUE, not
// nullptr.
HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The started process, or nullptr. With no directory in its first argument,
// CreateProcessW looks the program up as a console would (and adds .exe).
HANDLE Spawn(const std::vector<std::string>& args, const std::string& outPath, const std::string& errorPath,
             const EnvChanges& changes, DWORD* processId) {
    std::wstring commandLine;
    for (const std::string& arg : args) commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(arg));
    std::wstring environment = ChangedEnvironment(changes);
    const HANDLE input = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = Inheritable(outPath.empty() ? L"NUL" : Wide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE error = Inheritable(errorPath.empty() ? L"NUL" : Wide(errorPath), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process = {};
    // Handle inheritance must be on for the three standard handles to reach the child, and the
    // Unicode flag tells the API that the block holds wide characters. The command line is passed
    // as a writable buffer because CreateProcessW may modify it.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        environment.data(), nullptr, &startup, &process);
    // The child holds its own inherited copies, so this process's are closed whether or not the
    // start succeeded.
    for (const HANDLE handle : {input, output, error}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    if (!started) return nullptr;
    // Only the process handle goes back to the caller, who must close it; WaitFor does so.
    CloseHandle(process.hThread);
    *processId = process.dwProcessId;
    return process.hProcess;
}

// The exit code, or -1 for a process ended by an exception (an NTSTATUS error code).
int ExitCodeOf(HANDLE process) {
    // An access violation ends a process with 0xC0000005, which becomes -1; an ordinary code such
    // as 3 passes through.
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return -1;
    return code >= 0xC0000000u ? -1 : static_cast<int>(code);
}

// Waits up to the limit, then closes the handle, so the caller must not use it again. The code
// returned after a timeout comes from the forced end, and callers go by `timedOut` instead.
int WaitFor(HANDLE process, DWORD timeoutMs, bool* timedOut) {
    *timedOut = WaitForSingleObject(process, timeoutMs) == WAIT_TIMEOUT;
    if (*timedOut) {
        TerminateProcess(process, 1);
        // TerminateProcess only starts the ending; this second wait makes sure the process is gone
        // before its exit code is read and its files are removed.
        WaitForSingleObject(process, INFINITE);
    }
    const int code = ExitCodeOf(process);
    CloseHandle(process);
    return code;
}

}  // namespace

// Leaves `path` empty when no folder could be made, which the destructor takes as nothing to
// remove.
TempDir::TempDir() {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small.
    // Otherwise the path ends in a backslash, so the name is appended directly.
    if (length == 0 || length > MAX_PATH) return;
    // A name no other process uses (its id) made new, never one that stands.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = std::wstring(temporary, length) + L"quenmar-capture-test-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs.folders);
        // Creation fails on an existing name, so testing and claiming are one step. A name left by
        // an earlier process with the same id just moves on to the next number.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path = Utf8(candidate);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempDir::~TempDir() {
    if (path.empty()) return;
    std::error_code ignored;
    // The error_code overload keeps a file that cannot be deleted from throwing out of the
    // destructor.
    std::filesystem::remove_all(std::filesystem::path(Wide(path)), ignored);
}

pid_t StartIntro(const std::vector<std::string>& args, const std::string& errorPath, const EnvChanges& env) {
    std::vector<std::string> full = {QUENMAR_BINARY};
    full.insert(full.end(), args.begin(), args.end());
    DWORD processId = 0;
    const HANDLE process = Spawn(full, "", errorPath, env, &processId);
    if (process == nullptr) return -1;
    // The open handle stays here until WaitIntroWithin takes it out. While it is open, Windows
    // does not give the id to another process, so the id is a sound key.
    runs.started[static_cast<pid_t>(processId)] = process;
    return static_cast<pid_t>(processId);
}

int WaitIntro(pid_t child) { return WaitIntroWithin(child, -1); }

int WaitIntroWithin(pid_t child, int seconds) {
    const auto found = runs.started.find(child);
    if (found == runs.started.end()) return -1;
    const HANDLE process = found->second;
    // The entry goes before the wait because WaitFor closes the handle. A second wait for the same
    // child finds nothing and returns -1, as does the -1 of a failed start.
    runs.started.erase(found);
    bool timedOut = false;
    // Negative seconds mean no limit; 5 becomes 5000 ms. A timeout is reported as -2, apart from
    // the -1 for a crash or an unknown child.
    const int code = WaitFor(process, seconds < 0 ? INFINITE : static_cast<DWORD>(seconds) * 1000, &timedOut);
    return timedOut ? -2 : code;
}

ProgramRun RunIntroWithin(const std::vector<std::string>& args, int seconds, const EnvChanges& env) {
    TempDir scratch;
    const std::string errorPath = scratch.path + "\\stderr";
    ProgramRun run = {WaitIntroWithin(StartIntro(args, errorPath, env), seconds), ""};
    // Read only after the wait, when the program has finished writing, and before `scratch`
    // deletes the folder on return.
    run.errorText = ReadFileBytes(errorPath);
    return run;
}

std::string RunAndRead(const std::vector<std::string>& args, int* exitCode) {
    TempDir scratch;
    const std::string outPath = scratch.path + "\\stdout";
    DWORD processId = 0;
    // This process never enters `runs.started`: it is waited for right here, and WaitFor closes
    // its handle.
    const HANDLE process = Spawn(args, outPath, "", {}, &processId);
    bool timedOut = false;
    const int code = process != nullptr ? WaitFor(process, INFINITE, &timedOut) : -1;
    if (exitCode != nullptr) *exitCode = code;
    return ReadFileBytes(outPath);
}
