// The Windows form: one job object for the program, made at the first start
// and never closed here, that kills every process in it when its last handle
// closes. Only this program holds that handle (it is not inheritable), and the
// system closes it when the program ends, however it ends. A child starts
// suspended and runs only once it is in the job; its own children join the
// job with it.
#include "platform/tied_child.h"

#include <vector>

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

}  // namespace

BOOL StartTiedChild(const wchar_t* program, wchar_t* line, wchar_t* environment, DWORD flags,
                    const STARTUPINFOW& startup, HANDLE* inherited, size_t inheritedCount,
                    PROCESS_INFORMATION* process) {
    const HANDLE job = ProgramJob();
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributeBytes(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return FALSE;
    BOOL started = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                             inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    if (started) {
        STARTUPINFOEXW extended = {};
        extended.StartupInfo = startup;
        extended.StartupInfo.cb = sizeof extended;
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
    if (!(flags & CREATE_SUSPENDED) && ResumeThread(process->hThread) == static_cast<DWORD>(-1)) {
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
