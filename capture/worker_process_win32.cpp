// The Windows form of the capture's workers: CreateProcessW on this program
// with two anonymous pipes and the segments' files inherited (and only those
// handles and standard error, through the handle list), their handle values
// on the command line; in a process group of its own, with no window. The
// greeting names the parent, which a worker checks against its own parent
// from the process snapshot.
#include "capture/worker_process.h"

#include "capture/windows_child.h"

#include <windows.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The environment block with LP_NUM_THREADS set as given, everything else kept.
std::wstring WorkerEnvironment(int rasterThreads) {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its terminator.
    for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        // Compared without case, as Windows treats variable names.
        if (_wcsnicmp(entry, L"LP_NUM_THREADS=", 15) == 0) continue;
        block += entry;
        block += L'\0';
    }
    if (strings != nullptr) FreeEnvironmentStringsW(strings);
    block += L"LP_NUM_THREADS=" + std::to_wstring(rasterThreads);
    block += L'\0';
    // This second null is the empty string that ends the block.
    block += L'\0';
    return block;
}

int ParseHandle(const char* text, HANDLE* handle) {
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0) return 1;
    *handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    // The file type check refuses a number that is no open handle, or one that belongs to
    // something other than a pipe.
    return GetFileType(*handle) == FILE_TYPE_PIPE ? 0 : 1;
}

}  // namespace

// Windows names the program's own file (GetModuleFileNameW) whenever asked.
void NoteProgramPath(const char*) {}

// No stored path is needed here, as StartWorkerProcess asks for the program's file itself.
int WorkerProcessesAvailable() { return 1; }

int StartWorkerProcess(WorkerProcess* worker, const std::vector<std::string>& captureArgs, int rasterThreads,
                       const std::vector<int>& inherited) {
    *worker = {nullptr, -1, -1};
    HANDLE ordersRead = nullptr, ordersWrite = nullptr, reportsRead = nullptr, reportsWrite = nullptr;
    // CreatePipe applies one setting to both ends, so both start out inheritable and the parent's
    // are taken back below.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&ordersRead, &ordersWrite, &inherit, 0)) return 1;
    if (!CreatePipe(&reportsRead, &reportsWrite, &inherit, 0)) {
        CloseHandle(ordersRead);
        CloseHandle(ordersWrite);
        return 1;
    }
    // The parent's ends stay here.
    SetHandleInformation(ordersWrite, HANDLE_FLAG_INHERIT, 0);
    // A child holding a copy of ordersWrite would keep the orders pipe open after the parent
    // closed its own end, and the worker would wait forever.
    SetHandleInformation(reportsRead, HANDLE_FLAG_INHERIT, 0);

    // The segments' files keep their handle values in the worker: they are
    // made inheritable, and the handle list keeps them from every other child.
    std::vector<HANDLE> handles = {ordersRead, reportsWrite};
    for (const int fd : inherited) {
        // The handle still belongs to the caller's descriptor, so it is not closed here.
        const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        // A handle that is not inheritable would make the whole start fail, so only files whose
        // flag could be set join the list.
        if (file != INVALID_HANDLE_VALUE && SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            handles.push_back(file);
        }
    }
    // A copy, since our own standard error may not be inheritable; it is closed again after the
    // start. Null when there is none, and the worker then runs without it.
    HANDLE stderrHandle = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    if (stderrHandle != nullptr) handles.push_back(stderrHandle);

    wchar_t program[32768];
    // 0 means failure. The start then gets no program name, and Windows searches for the line's
    // first word instead.
    const DWORD length = GetModuleFileNameW(nullptr, program, 32768);
    std::wstring line;
    AppendQuoted(&line, length > 0 ? std::wstring(program, length) : L"quenmar-intro.exe");
    AppendQuoted(&line, Wide(kWorkerOption));
    // An inherited handle has the same value in the child, so the number can travel as decimal
    // text, which ParseHandle reads back in base 10.
    AppendQuoted(&line, std::to_wstring(reinterpret_cast<uintptr_t>(ordersRead)));
    AppendQuoted(&line, std::to_wstring(reinterpret_cast<uintptr_t>(reportsWrite)));
    for (const std::string& arg : captureArgs) AppendQuoted(&line, Wide(arg));
    std::wstring environment = WorkerEnvironment(rasterThreads);

    PROCESS_INFORMATION process = {};
    const BOOL started = StartChildProcess(length > 0 ? program : nullptr, &line, environment.data(),
                                           CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                                           {nullptr, nullptr, stderrHandle, handles}, &process);
    // The worker holds its own copies. With reportsWrite still open here, the parent's reads would
    // never see the worker's end.
    CloseHandle(ordersRead);
    CloseHandle(reportsWrite);
    if (stderrHandle != nullptr) CloseHandle(stderrHandle);
    if (!started) {
        CloseHandle(ordersWrite);
        CloseHandle(reportsRead);
        // Callers look at errno as on Linux; whatever the cause, a failed start shows as EACCES.
        errno = EACCES;
        return 1;
    }
    // Only the process handle is kept, for waiting and terminating; WaitForWorkerProcess closes
    // it.
    CloseHandle(process.hThread);
    worker->child = process.hProcess;
    // The descriptor takes over the handle, so _close releases both. Binary mode matters: in text
    // mode a byte 10 inside a record would be written as 13, 10.
    worker->orders = _open_osfhandle(reinterpret_cast<intptr_t>(ordersWrite), _O_WRONLY | _O_BINARY);
    worker->reports = _open_osfhandle(reinterpret_cast<intptr_t>(reportsRead), _O_RDONLY | _O_BINARY);
    return 0;
}

// Closing the write end lets the worker's ReadRecord run into the end of the pipe; the -1 makes a
// repeated call harmless.
void EndWorkerOrders(WorkerProcess* worker) {
    if (worker->orders >= 0) _close(worker->orders);
    worker->orders = -1;
}

// Exit code 1 makes the later WaitForWorkerProcess report failure. That call is still needed, as
// the process handle and the pipes stay open here.
void KillWorkerProcess(const WorkerProcess& worker) {
    if (worker.child != nullptr) TerminateProcess(static_cast<HANDLE>(worker.child), 1);
}

// Orders go first, since a worker still waiting for them would never exit and the wait has no time
// limit. Returns 0 only for a worker that was started and exited with code 0.
int WaitForWorkerProcess(WorkerProcess* worker) {
    EndWorkerOrders(worker);
    DWORD code = 1;
    if (worker->child != nullptr) {
        const HANDLE child = static_cast<HANDLE>(worker->child);
        // If the wait or the query fails, code is set to 1 so that an unknown outcome counts as
        // failure.
        if (WaitForSingleObject(child, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(child, &code)) code = 1;
        CloseHandle(child);
    }
    if (worker->reports >= 0) _close(worker->reports);
    const int ended = worker->child != nullptr && code == 0;
    *worker = {nullptr, -1, -1};
    return ended ? 0 : 1;
}

// Runs in the worker with the two numbers StartWorkerProcess put on the command line. The
// directions mirror the parent's: orders are read here, reports written.
int AdoptWorkerPipes(const char* ordersText, const char* reportsText, int* orders, int* reports) {
    HANDLE ordersHandle = nullptr;
    HANDLE reportsHandle = nullptr;
    if (ParseHandle(ordersText, &ordersHandle) != 0 || ParseHandle(reportsText, &reportsHandle) != 0) return 1;
    *orders = _open_osfhandle(reinterpret_cast<intptr_t>(ordersHandle), _O_RDONLY | _O_BINARY);
    *reports = _open_osfhandle(reinterpret_cast<intptr_t>(reportsHandle), _O_WRONLY | _O_BINARY);
    return *orders >= 0 && *reports >= 0 ? 0 : 1;
}

// The child knows the file by its handle, not by the parent's descriptor number, so the handle's
// value is passed. Windows handles have only 32 significant bits, so an int holds it.
int InheritedSegmentFile(const WorkerProcess&, int fd) {
    return static_cast<int>(_get_osfhandle(fd));
}

// The other half of InheritedSegmentFile: wraps the inherited handle in a descriptor of the
// worker's own, or gives -1 when that fails.
int AdoptSegmentFile(int number) {
    return _open_osfhandle(static_cast<intptr_t>(number), _O_RDWR | _O_BINARY);
}

int ReadRecord(int fd, void* record, size_t bytes) {
    auto* to = static_cast<char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const int got = _read(fd, to + done, static_cast<unsigned>(bytes - done));
        // 0 is the end of the pipe and negative an error; either one leaves the record incomplete.
        if (got <= 0) return 1;
        done += static_cast<size_t>(got);
    }
    return 0;
}

int WriteRecord(int fd, const void* record, size_t bytes) {
    const auto* from = static_cast<const char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const int put = _write(fd, from + done, static_cast<unsigned>(bytes - done));
        if (put <= 0) return 1;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Finds this process in a snapshot of all processes and takes the parent from its entry. 0 means
// that the snapshot failed or held no such entry.
unsigned long ParentProcessId() {
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

// The number a worker's ParentProcessId gives when this process started it.
unsigned long OwnProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }
