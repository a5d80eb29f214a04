// The system's part of running a child on Windows: CreateProcessW with chosen
// standard handles and an environment block of our own, a process handle to
// wait on, and a fresh folder under GetTempPathW.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>

#include "support/child_process.h"

namespace {

struct ChildSpawnState {
    std::map<pid_t, HANDLE> started;  // SpawnChild's processes, until they are waited for
    unsigned folders;                 // TempDirs made by this process
};

ChildSpawnState spawns = {};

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
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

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
        const size_t equals = wide.find(L'=');
        const std::wstring name = wide.substr(0, equals);
        std::erase_if(entries, [&](const std::wstring& entry) { return SameName(entry, name); });
        if (equals != std::wstring::npos && equals + 1 < wide.size()) entries.push_back(wide);
    }
    std::wstring result;
    for (const std::wstring& entry : entries) result += entry + L'\0';
    return result + L'\0';
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE Started(pid_t child) {
    const auto found = spawns.started.find(child);
    return found == spawns.started.end() ? nullptr : found->second;
}

void Forget(pid_t child) {
    const auto found = spawns.started.find(child);
    if (found == spawns.started.end()) return;
    CloseHandle(found->second);
    spawns.started.erase(found);
}

}  // namespace

TempDir::TempDir() {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) return;
    // A name no other process uses (its id) made new, never one that stands.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = std::wstring(temporary, length) + L"quenmar-test-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++spawns.folders);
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
    std::filesystem::remove_all(std::filesystem::path(Wide(path)), ignored);
}

// With no folder in its first argument, CreateProcessW looks the program up
// as a console would (and adds .exe).
pid_t SpawnChild(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errorPath,
                 const EnvChanges& env) {
    std::wstring commandLine;
    for (const std::string& arg : argv) commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(arg));
    std::wstring environment = ChangedEnvironment(env);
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
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        environment.data(), nullptr, &startup, &process);
    for (const HANDLE handle : {input, output, error}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    if (!started) return -1;
    CloseHandle(process.hThread);
    const pid_t child = static_cast<pid_t>(process.dwProcessId);
    spawns.started[child] = process.hProcess;
    return child;
}

// A process ended by an exception (an NTSTATUS error code) did not exit by itself.
ChildEnd WaitChild(pid_t child, double seconds) {
    const HANDLE process = Started(child);
    if (process == nullptr) return {};
    ChildEnd end;
    end.timedOut = WaitForSingleObject(process, seconds < 0 ? INFINITE : static_cast<DWORD>(seconds * 1000)) ==
                   WAIT_TIMEOUT;
    if (end.timedOut) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    } else {
        DWORD code = 0;
        end.exited = GetExitCodeProcess(process, &code) && code < 0xC0000000u;
        if (end.exited) end.exitCode = static_cast<int>(code);
    }
    Forget(child);
    return end;
}

bool ChildStillRunning(pid_t child) {
    const HANDLE process = Started(child);
    return process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

void EndChild(pid_t child) {
    const HANDLE process = Started(child);
    if (process == nullptr) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    Forget(child);
}
