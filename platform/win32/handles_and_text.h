// What the Windows backend's files share: UTF-8 and UTF-16, the errno value
// for a Windows error, and the handles behind the C runtime's descriptors.
#pragma once

#include <windows.h>

#include <string>

// UTF-8 to UTF-16, what cannot be read replaced (command lines, environment).
std::wstring Wide(const std::string& text);
// UTF-8 to UTF-16 for a path or a name: "" when it is not valid UTF-8.
std::wstring WidePath(const std::string& text);
std::string Utf8(const wchar_t* wide, size_t length);
std::string Utf8(const std::wstring& wide);

int ErrnoOf(DWORD error);

// The handle behind a descriptor, or INVALID_HANDLE_VALUE.
HANDLE HandleOf(int fd);

// The descriptor, with _open_osfhandle's `flags`, for a handle it owns from
// now on; -1 when there is none (the handle then closed).
int DescriptorOf(HANDLE handle, int flags);

// The path of an open file or folder, as Windows resolves it ("\\?\C:\...").
std::wstring PathOfHandle(HANDLE handle);

// `name` in the folder held as `folderFd`, by the folder's resolved path; "" when it has none.
std::wstring InFolder(int folderFd, const std::string& name);
