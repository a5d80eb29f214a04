#include "platform/platform.h"

#include <cerrno>

#include "platform/win32/handles_and_text.h"

// The folder's free space: a file cannot be reserved ahead on every file system here.
int FileGrowthError(int, int folderFd, int64_t bytes) {
    const std::wstring path = PathOfHandle(HandleOf(folderFd));
    ULARGE_INTEGER available = {};
    if (path.empty() || !GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart < static_cast<ULONGLONG>(bytes) ? ENOSPC : 0;
}
