// The Windows form: the folder is held open without delete sharing, so that
// Windows refuses to rename, remove or replace it while the capture runs, and
// names in it are resolved in the path Windows gives for that open folder.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "capture/folder_files.h"
#include "capture/output_file.h"
#include "capture/windows_child.h"

namespace {

// With -1 as the input length the count includes the terminating zero: "ab" gives 3, so text gets
// 2 characters and the second call's zero lands on the string's own terminator. A failed
// conversion counts 0 and gives an empty string.
std::string Utf8(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 1 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

// "" when the folder's path cannot be had.
std::wstring InFolder(int folderFd, const std::string& name) {
    if (folderFd < 0) return L"";
    std::wstring path = Wide(DescriptorPath(folderFd));
    if (path.empty()) return L"";
    // A path that already ends in a backslash, as a drive's root does, gets no second one.
    if (path.back() != L'\\') path += L'\\';
    return path + Wide(name);
}

// A link or junction is never followed: only plain files count.
bool IsPlainFile(DWORD attributes) {
    // One of these bits is enough to refuse: an ordinary file with just the archive bit, 0x20,
    // passes, while a folder's 0x10 does not.
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

int OpenFolder(const std::string& path, int* folderFd) {
    *folderFd = -1;
    const std::wstring wide = Wide(path);
    if (wide.empty()) return ENOENT;
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE handle = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    BY_HANDLE_FILE_INFORMATION info = {};
    // The open above succeeds on a plain file too, so the folder attribute has to be tested
    // separately.
    if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return ENOTDIR;
    }
    *folderFd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    // Once _open_osfhandle succeeds the descriptor owns the handle, and _close in CloseFolder ends
    // both; only on failure must the handle be closed here.
    if (*folderFd < 0) {
        CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}

void CloseFolder(int folderFd) {
    if (folderFd >= 0) _close(folderFd);
}

std::vector<std::string> RegularFilesIn(int folderFd) {
    std::vector<std::string> names;
    // The "*" is joined like a name, making a search pattern for the whole folder. The "." and
    // ".." entries it also finds are folders, so IsPlainFile drops them.
    const std::wstring pattern = InFolder(folderFd, "*");
    if (pattern.empty()) return names;
    WIN32_FIND_DATAW entry = {};
    const HANDLE listing = FindFirstFileW(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so it is tested before the next one is
    // fetched.
    do {
        if (IsPlainFile(entry.dwFileAttributes)) names.push_back(Utf8(entry.cFileName));
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return names;
}

int HoldsRegularFile(int folderFd, const std::string& name) {
    const std::wstring path = InFolder(folderFd, name);
    if (path.empty()) return 0;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && IsPlainFile(attributes) ? 1 : 0;
}

int RemoveFileIn(int folderFd, const std::string& name) {
    const std::wstring path = InFolder(folderFd, name);
    // Unlike HoldsRegularFile, which answers 0 here, a folder whose path cannot be had is an
    // error.
    if (path.empty()) return EBADF;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;  // gone already
    if (!IsPlainFile(attributes)) return 0;                // not ours
    if (DeleteFileW(path.c_str())) return 0;
    // The file vanished between the attribute check and the delete.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    return EACCES;
}

// Stops at the first failure: names before it have been dealt with, later ones are not tried, and
// `failed` is written only then.
int RemoveFilesIn(int folderFd, const std::vector<std::string>& names, std::string* failed) {
    for (const std::string& name : names) {
        const int error = RemoveFileIn(folderFd, name);
        if (error != 0) {
            if (failed != nullptr) *failed = name;
            return error;
        }
    }
    return 0;
}
