// The sweep of files that killed processes of ours left in a folder, Windows:
// a file is removed only when it can be opened with no sharing at all, which
// Windows refuses while any process holds it open.
#include "platform/platform.h"

#include <aclapi.h>

#include <vector>

#include "platform/win32/handles_and_text.h"

namespace {

// The process `pid` names may still be running: it runs, or may not be looked at.
bool ProcessMayRun(long pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// The token's user or its default owner (the Administrators group when
// elevated), the owners of what this process makes.
bool OwnedByUs(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    bool ours = false;
    HANDLE token = nullptr;
    if (owner != nullptr && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            GetTokenInformation(token, kind, nullptr, 0, &size);
            std::vector<unsigned char> buffer(size);
            if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
            const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                               : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
            if (EqualSid(owner, sid)) ours = true;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return ours;
}

// Removes `name` if it is unused: opened with no sharing at all, which
// Windows refuses while any process holds the file open, as a running program
// of ours holds each of its own (and the ffmpeg it names one to); then
// removed through that very handle, a regular file of ours with one link.
// 1 when removed.
int RemoveIfUnused(int folderFd, const std::string& name, long pid) {
    if (ProcessMayRun(pid)) return 0;
    const std::wstring path = InFolder(folderFd, name);
    if (path.empty()) return 0;
    const HANDLE file = CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info = {};
    FILE_DISPOSITION_INFO disposition = {TRUE};
    constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    const bool removed = GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & kNotRegular) == 0 &&
                         info.nNumberOfLinks == 1 && OwnedByUs(file) &&
                         SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    return removed ? 1 : 0;
}

}  // namespace

int RemoveUnusedFilesIn(int folderFd, long (*creatorOf)(const char* name)) {
    const std::wstring pattern = InFolder(folderFd, "*");
    WIN32_FIND_DATAW entry = {};
    const HANDLE listing = pattern.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string name = Utf8(entry.cFileName, wcslen(entry.cFileName));
        const long pid = creatorOf(name.c_str());
        if (pid != 0) removed += RemoveIfUnused(folderFd, name, pid);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return removed;
}
