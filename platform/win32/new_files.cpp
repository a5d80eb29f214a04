// New files in a held folder, Windows. Windows has no file without a name,
// so every file starts under a name, created with CREATE_NEW (never a name
// that exists) and FILE_FLAG_OPEN_REPARSE_POINT (never through a link or
// junction planted there), by the path Windows gives for the open folder.
#include "platform/platform.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/win32/handles_and_text.h"

// Other processes (ffmpeg) may open it by name (so no DELETE access of ours,
// which they would have to share); delete sharing lets it be renamed while
// open. Not hidden: ffmpeg opens its output with CREATE_ALWAYS, which Windows
// refuses on a hidden file. Being open is its in-use mark: a sweep opens a
// file with no sharing at all (RemoveUnusedFilesIn). The mode has no
// counterpart here.
int CreateFileIn(int folderFd, const std::string& name, int, int* fd) {
    *fd = -1;
    const std::wstring path = InFolder(folderFd, name);
    if (path.empty()) return ENOENT;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    *fd = DescriptorOf(handle, _O_RDWR | _O_BINARY);
    if (*fd >= 0) return 0;
    DeleteFileW(path.c_str());
    return EMFILE;
}

int CreateUnnamedFileIn(int, int, int* fd) {
    *fd = -1;
    return EOPNOTSUPP;
}

int LinkUnnamedFileIn(int, int, const std::string&) { return EOPNOTSUPP; }
