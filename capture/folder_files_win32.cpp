/*
 * Lists and removes a folder's plain files by full wide path, taking and returning names in UTF-8.
 * Both directions apply the same attribute test, so directories and reparse points are neither
 * listed nor deleted. Removal stops at the first failure and reports EACCES whatever the system
 * error was.
 */
#include <windows.h>

#include <cerrno>

#include "capture/folder_files.h"
#include "capture/windows_child.h"

namespace {

std::string Utf8(const wchar_t* wide) {
    // The length counts the terminator because -1 is passed: "abc" gives 4, so the string gets 3
    // characters and the second call's terminator lands on the string's own.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 1 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

std::wstring Join(const std::string& folder, const std::string& name) {
    std::wstring path = Wide(folder);
    // A separator is added only where one is lacking; an empty folder leaves the name relative.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path + Wide(name);
}

// A link or junction is never followed: only plain files count.
bool IsPlainFile(DWORD attributes) {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry = {};
    const HANDLE listing = FindFirstFileW(Join(folder, "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        if (IsPlainFile(entry.dwFileAttributes)) names.push_back(Utf8(entry.cFileName));
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return names;
}

int RemoveFilesIn(const std::string& folder, const std::vector<std::string>& names, std::string* failed) {
    for (const std::string& name : names) {
        const std::wstring path = Join(folder, name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // gone already
        if (IsPlainFile(attributes) && DeleteFileW(path.c_str())) continue;
        // The file may vanish between the attribute query and the delete, which counts as removed.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;
        if (failed != nullptr) *failed = name;
        return EACCES;
    }
    return 0;
}
