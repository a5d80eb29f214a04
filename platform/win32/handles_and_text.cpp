/*
 * Converts text between UTF-8 and UTF-16, maps Windows errors to errno values, and leads from C
 * runtime descriptors to handles and paths. Each conversion calls the Windows function twice,
 * first for the size and then for the text. InFolder chains the rest: descriptor to handle, handle
 * to resolved path, then the widened name appended.
 */
#include "platform/win32/handles_and_text.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

std::wstring Wide(const std::string& text) {
    if (text.empty()) return L"";
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::wstring WidePath(const std::string& text) {
    if (text.empty()) return L"";
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    // With MB_ERR_INVALID_CHARS a malformed byte makes the count 0, so a bad name becomes ""
    // instead of a different name with replacement characters.
    if (length <= 0) return L"";
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const wchar_t* wide, size_t length) {
    if (length == 0) return "";
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), size, nullptr, nullptr);
    return text;
}

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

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

int DescriptorOf(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    // A failed _open_osfhandle leaves the handle with its caller, so it is closed here to keep it
    // from leaking.
    if (fd < 0) CloseHandle(handle);
    return fd;
}

std::wstring PathOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return L"";
    wchar_t buffer[MAX_PATH];
    DWORD length = GetFinalPathNameByHandleW(handle, buffer, MAX_PATH, VOLUME_NAME_DOS);
    if (length == 0) return L"";
    // On success the count leaves out the terminator; when the buffer is too small it includes it.
    // A 300-character path gives 301 here, then 300 from the second call, and resize drops the
    // spare character.
    if (length < MAX_PATH) return std::wstring(buffer, length);
    std::wstring path(length, L'\0');
    length = GetFinalPathNameByHandleW(handle, path.data(), length, VOLUME_NAME_DOS);
    path.resize(length);
    return path;
}

std::wstring InFolder(int folderFd, const std::string& name) {
    std::wstring path = PathOfHandle(HandleOf(folderFd));
    if (path.empty()) return L"";
    // A drive's root, "\\?\C:\", already ends in a backslash.
    if (path.back() != L'\\') path += L'\\';
    return path + WidePath(name);
}
