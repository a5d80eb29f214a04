// Names in a folder held open by its descriptor, Windows: the folder is held open without delete sharing, so that
// Windows refuses to rename or remove it while the capture runs, and every
// name in it is opened relative to that handle (NtCreateFile with the folder
// as RootDirectory) and listed through it (GetFileInformationByHandleEx), so
// the folder's path is never looked up again, not even when a folder above it
// is renamed. Links and junctions are opened as themselves, never followed.
#include "platform/platform.h"

#include <windows.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <vector>

#include "platform/win32/handles_and_text.h"

namespace {

constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);  // STATUS_OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003A);  // STATUS_OBJECT_PATH_NOT_FOUND

HANDLE FolderHandle(int folderFd) {
    return folderFd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(folderFd)) : INVALID_HANDLE_VALUE;
}

// `name` in the folder, opened as itself with `access`; null when it cannot
// be, with the reason in *status.
HANDLE OpenInFolder(int folderFd, const std::string& name, ACCESS_MASK access, NTSTATUS* status) {
    std::wstring wide = WidePath(name);
    const HANDLE folder = FolderHandle(folderFd);
    *status = kNameNotFound;
    if (wide.empty() || wide.size() > 32767 || folder == INVALID_HANDLE_VALUE) return nullptr;
    UNICODE_STRING relative;
    relative.Buffer = wide.data();
    relative.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    relative.MaximumLength = relative.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &relative, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    HANDLE handle = nullptr;
    *status = NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                           FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return NT_SUCCESS(*status) ? handle : nullptr;
}

// A link or junction is never followed: only plain files count.
bool IsPlainFile(DWORD attributes) {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

bool IsPlainFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info = {};
    return GetFileInformationByHandle(handle, &info) && IsPlainFile(info.dwFileAttributes);
}

}  // namespace

int OpenFolder(const std::string& path, int* folderFd) {
    *folderFd = -1;
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return ENOENT;
    const HANDLE handle = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return ENOTDIR;
    }
    *folderFd = DescriptorOf(handle, _O_RDONLY);
    return *folderFd < 0 ? EMFILE : 0;
}

void CloseFolder(int folderFd) {
    if (folderFd >= 0) _close(folderFd);
}

void SplitPathAtLastSeparator(const std::string& path, std::string* folder, std::string* name) {
    const size_t slash = path.find_last_of("/\\");
    *folder = slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    if (slash == 2 && path[1] == ':') *folder = path.substr(0, 3);  // "C:\x.png": the drive's root
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

int IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos ? 1 : 0;
}

std::vector<std::string> RegularFilesIn(int folderFd) {
    std::vector<std::string> names;
    const HANDLE folder = FolderHandle(folderFd);
    if (folder == INVALID_HANDLE_VALUE) return names;
    // DWORD-aligned, as the entries must be.
    std::vector<DWORD> buffer(16384);
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(DWORD));
    // The first batch starts the listing over: the handle keeps its place from any earlier one.
    FILE_INFO_BY_HANDLE_CLASS batch = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, batch, buffer.data(), bytes)) {
        batch = FileIdBothDirectoryInfo;
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            if (IsPlainFile(entry->FileAttributes)) {
                names.push_back(Utf8(entry->FileName, entry->FileNameLength / sizeof(wchar_t)));
            }
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    return names;
}

int HoldsRegularFile(int folderFd, const std::string& name) {
    NTSTATUS status = 0;
    const HANDLE file = OpenInFolder(folderFd, name, FILE_READ_ATTRIBUTES, &status);
    if (file == nullptr) return 0;
    const bool plain = IsPlainFile(file);
    CloseHandle(file);
    return plain ? 1 : 0;
}

int RemoveFileIn(int folderFd, const std::string& name) {
    NTSTATUS status = 0;
    const HANDLE file = OpenInFolder(folderFd, name, DELETE | FILE_READ_ATTRIBUTES, &status);
    if (file == nullptr) return status == kNameNotFound || status == kPathNotFound ? 0 : EACCES;
    int error = 0;
    if (IsPlainFile(file)) {
        // Gone once this handle, the only one, closes.
        FILE_DISPOSITION_INFO disposition = {TRUE};
        if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) error = EACCES;
    }
    CloseHandle(file);
    return error;
}

// By the folder's resolved path: a reparse point or a device is "other".
NameState StateOfName(int folderFd, const std::string& name, int* error) {
    const std::wstring path = InFolder(folderFd, name);
    if (path.empty()) {
        *error = ENOENT;
        return NameState::kUnreadable;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_FILE_NOT_FOUND) return NameState::kNothing;
        *error = ErrnoOf(reason);
        return NameState::kUnreadable;
    }
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return NameState::kOther;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? NameState::kFolder : NameState::kRegularFile;
}

void RemoveNameIn(int folderFd, const char* name) {
    const std::wstring path = InFolder(folderFd, name);
    if (!path.empty()) DeleteFileW(path.c_str());
}

int RenameIn(int folderFd, const std::string& from, const std::string& to, int replace) {
    const std::wstring fromPath = InFolder(folderFd, from);
    const std::wstring toPath = InFolder(folderFd, to);
    if (fromPath.empty() || toPath.empty()) return ENOENT;
    // A rename never follows what it replaces.
    if (MoveFileExW(fromPath.c_str(), toPath.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return 0;
    return ErrnoOf(GetLastError());
}
