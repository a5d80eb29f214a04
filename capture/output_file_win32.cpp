// The Windows form of the capture's safe files. Windows has no file without a
// name, so every file starts under a fresh unguessable name of our prefix, created
// with CREATE_NEW (never a name that exists) and FILE_FLAG_OPEN_REPARSE_POINT
// (never through a link or junction planted there). The folder is held open
// without delete sharing, so it cannot be renamed or removed under the capture,
// and names are resolved in the path Windows gives for that open folder.
#include <windows.h>

#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/leftover_names.h"
#include "capture/output_file.h"
#include "capture/temporary_names.h"

namespace {

constexpr int kNameAttempts = 64;

std::wstring Wide(const std::string& text) {
    if (text.empty()) return L"";
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (length <= 0) return L"";
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return "";
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_WRITE_PROTECT: return EROFS;
        default: return EACCES;
    }
}

HANDLE HandleOf(int fd) { return fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : INVALID_HANDLE_VALUE; }

// The path of an open file or folder, as Windows resolves it ("\\?\C:\...").
std::wstring PathOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return L"";
    wchar_t buffer[MAX_PATH];
    DWORD length = GetFinalPathNameByHandleW(handle, buffer, MAX_PATH, VOLUME_NAME_DOS);
    if (length == 0) return L"";
    if (length < MAX_PATH) return std::wstring(buffer, length);
    std::wstring path(length, L'\0');
    length = GetFinalPathNameByHandleW(handle, path.data(), length, VOLUME_NAME_DOS);
    path.resize(length);
    return path;
}

std::wstring InDirectory(int directoryFd, const std::string& name) {
    std::wstring path = PathOfHandle(HandleOf(directoryFd));
    if (path.empty()) return L"";
    if (path.back() != L'\\') path += L'\\';
    return path + Wide(name);
}

std::string RandomHex() {
    unsigned char bytes[8] = {};
    if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        // The exclusive create below keeps even a guessed name from being reused.
        const unsigned long long now = GetTickCount64() ^ reinterpret_cast<uintptr_t>(bytes);
        std::memcpy(bytes, &now, sizeof bytes);
    }
    char text[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

std::string FreshTemporaryName() {
    return kTemporaryPrefix + std::to_string(GetCurrentProcessId()) + "-" + RandomHex();
}

// 0 when nothing stands at the name, 1 when a regular file does,
// kErrorNotRegularFile or an errno value otherwise. Links are not followed.
int FinalNameState(int directoryFd, const std::string& name, int* error) {
    const std::wstring path = InDirectory(directoryFd, name);
    if (path.empty()) {
        *error = ENOENT;
        return -1;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_FILE_NOT_FOUND) return 0;
        *error = ErrnoOf(reason);
        return -1;
    }
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
        *error = kErrorNotRegularFile;
        return -1;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *error = EISDIR;
        return -1;
    }
    return 1;
}

// Splits "a/b/c.png" (or "a\b\c.png") into the folder "a/b" and the name "c.png".
int SplitPath(const std::string& path, std::string* directory, std::string* name) {
    const size_t slash = path.find_last_of("/\\");
    *directory = slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    if (slash == 2 && path[1] == ':') *directory = path.substr(0, 3);  // "C:\x.png": the drive's root
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name->empty() || *name == "." || *name == "..") return EISDIR;
    return 0;
}

int OpenDirectory(OutputFile* file, const std::string& directory) {
    *file = {-1, -1, "", ""};
    const std::wstring path = Wide(directory);
    if (path.empty()) return ENOENT;
    const HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return ENOTDIR;
    }
    file->directoryFd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (file->directoryFd < 0) {
        CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}

// A new file under a fresh name of ours. Other processes (ffmpeg) may open it
// by name (so no DELETE access of ours, which they would have to share);
// delete sharing lets it be renamed while open. Not hidden: ffmpeg
// opens its output with CREATE_ALWAYS, which Windows refuses on a hidden file.
// Held open from its creation until committed or discarded, which is what
// tells another capture's sweep that it is in use (RemoveLeftoverFilesAt).
int CreateNamedFile(OutputFile* file) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        const std::wstring path = InDirectory(file->directoryFd, name);
        if (path.empty()) return ENOENT;
        // Noted first, so that a second Ctrl-C removes it (temporary_names.h).
        if (NoteTemporaryName(file->directoryFd, name.c_str()) != 0) return EMFILE;
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD reason = GetLastError();
            ForgetTemporaryName(file->directoryFd, name.c_str());
            if (reason == ERROR_FILE_EXISTS || reason == ERROR_ALREADY_EXISTS) continue;
            return ErrnoOf(reason);
        }
        TemporaryNameMade(file->directoryFd, name.c_str());
        file->fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        file->temporaryName = name;
        if (file->fd < 0) {
            CloseHandle(handle);
            return EMFILE;
        }
        return 0;
    }
    return EEXIST;
}

void CloseAll(OutputFile* file) {
    if (file->fd >= 0) _close(file->fd);
    if (file->directoryFd >= 0) _close(file->directoryFd);
    file->fd = -1;
    file->directoryFd = -1;
}

}  // namespace

const char* OutputErrorText(int error) {
    if (error == kErrorNotRegularFile) return "something other than a regular file is at that name";
    return std::strerror(error);
}

int OutputSpaceError(const OutputFile& file) {
    // More than the largest packet or frame a capture writes at once.
    constexpr ULONGLONG kProbeBytes = 4 << 20;
    const std::wstring path = PathOfHandle(HandleOf(file.directoryFd));
    ULARGE_INTEGER available = {};
    if (path.empty() || !GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart < kProbeBytes ? ENOSPC : 0;
}

// ffmpeg on Windows cannot open an inherited handle by number: it gets the
// file's real name, a temporary one of our prefix until the file is committed.
std::string DescriptorPath(int fd) {
    std::wstring path = PathOfHandle(HandleOf(fd));
    // "\\?\C:\..." is only needed past MAX_PATH; a plain drive path reads everywhere.
    if (path.rfind(L"\\\\?\\", 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0 && path.size() < MAX_PATH) {
        path.erase(0, 4);
    }
    return Utf8(path);
}

// A handle's file always has a path other processes can open.
int DescriptorPathsAvailable() { return 1; }

namespace {

// The new file that will become `name` in the folder the file now holds,
// unless `error` (from getting that folder) or what stands at the name
// refuses it. 0, or the error; on error nothing is left behind.
int CreateForName(OutputFile* file, const std::string& name, int error) {
    if (error == 0 && FinalNameState(file->directoryFd, name, &error) >= 0) {
        file->finalName = name;
        error = CreateNamedFile(file);
    }
    if (error != 0) DiscardOutputFile(file);
    return error;
}

}  // namespace

int CreateOutputFile(OutputFile* file, const std::string& finalPath) {
    std::string directory;
    std::string name;
    *file = {-1, -1, "", ""};
    int error = SplitPath(finalPath, &directory, &name);
    if (error == 0) error = OpenDirectory(file, directory);
    return CreateForName(file, name, error);
}

int CreateOutputFileAt(OutputFile* file, int directoryFd, const std::string& name) {
    *file = {-1, -1, "", ""};
    int error = 0;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) error = EISDIR;
    if (directoryFd < 0) error = EBADF;
    // A copy of the folder's handle, as held: still without delete sharing.
    HANDLE copy = nullptr;
    if (error == 0 && !DuplicateHandle(GetCurrentProcess(), HandleOf(directoryFd), GetCurrentProcess(), &copy, 0,
                                       FALSE, DUPLICATE_SAME_ACCESS)) {
        error = ErrnoOf(GetLastError());
    }
    if (error == 0) {
        file->directoryFd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_RDONLY);
        if (file->directoryFd < 0) {
            CloseHandle(copy);
            error = EMFILE;
        }
    }
    return CreateForName(file, name, error);
}

// Windows deletes a FILE_FLAG_DELETE_ON_CLOSE file only when no process holds
// it, but then nobody can open it by name without delete sharing, which
// ffmpeg does not ask for; so the scratch file keeps its temporary name until it
// is discarded, and a capture that was killed leaves it to
// RemoveLeftoverFiles.
int CreateScratchFile(OutputFile* file, const std::string& directory) {
    int error = OpenDirectory(file, directory);
    if (error == 0) error = CreateNamedFile(file);
    if (error != 0) DiscardOutputFile(file);
    return error;
}

int CommitOutputFile(OutputFile* file) {
    if (file == nullptr || file->fd < 0) return EBADF;
    if (file->finalName.empty()) {
        DiscardOutputFile(file);
        return EINVAL;
    }
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const int state = FinalNameState(file->directoryFd, file->finalName, &error);
        if (state < 0) break;
        const std::wstring from = InDirectory(file->directoryFd, file->temporaryName);
        const std::wstring to = InDirectory(file->directoryFd, file->finalName);
        // Nothing there: a move that fails rather than replace what appeared
        // meanwhile. A regular file there: replaced whole; a rename never
        // follows what it replaces.
        const DWORD flags = state == 1 ? MOVEFILE_REPLACE_EXISTING : 0;
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
            ForgetTemporaryName(file->directoryFd, file->temporaryName.c_str());
            file->temporaryName.clear();
            break;
        }
        const DWORD reason = GetLastError();
        error = ErrnoOf(reason);
        if (state == 0 && error == EEXIST) continue;
        break;
    }
    if (error != 0) {
        DiscardOutputFile(file);
        return error;
    }
    CloseAll(file);
    return 0;
}

void DiscardOutputFile(OutputFile* file) {
    if (file == nullptr) return;
    if (!file->temporaryName.empty() && file->directoryFd >= 0) {
        const std::wstring path = InDirectory(file->directoryFd, file->temporaryName);
        if (file->fd >= 0) _close(file->fd);
        file->fd = -1;
        if (!path.empty()) DeleteFileW(path.c_str());
        ForgetTemporaryName(file->directoryFd, file->temporaryName.c_str());
    }
    file->temporaryName.clear();
    CloseAll(file);
}

// The console runs the stop handler on a thread of its own, where this may allocate.
void RemoveTemporaryFileAt(int directoryFd, const char* name) {
    const std::wstring path = InDirectory(directoryFd, name);
    if (!path.empty()) DeleteFileW(path.c_str());
}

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

// Removes `name` if it is a leftover: opened with no sharing at all, which
// Windows refuses while any process holds the file open, as a running capture
// holds each of its own (and the ffmpeg it names one to); then removed through
// that very handle, a regular file of ours with one link. 1 when removed.
int RemoveIfLeftover(int directoryFd, const std::string& name, long pid) {
    if (ProcessMayRun(pid)) return 0;
    const std::wstring path = InDirectory(directoryFd, name);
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

int RemoveLeftoverFilesAt(int directoryFd) {
    const std::wstring pattern = InDirectory(directoryFd, std::string(kTemporaryPrefix) + "*");
    WIN32_FIND_DATAW entry = {};
    const HANDLE listing = pattern.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string name = Utf8(entry.cFileName);
        const long pid = TemporaryNamePid(name.c_str());
        if (pid != 0) removed += RemoveIfLeftover(directoryFd, name, pid);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return removed;
}

int RemoveLeftoverFiles(const std::string& directory) {
    OutputFile folder;
    if (OpenDirectory(&folder, directory) != 0) return 0;
    const int removed = RemoveLeftoverFilesAt(folder.directoryFd);
    CloseAll(&folder);
    return removed;
}
