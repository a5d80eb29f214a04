// Descriptors handed to children and taken up by them, whole records through
// them, and the paths other processes reach them by. A child knows an
// inherited descriptor by its handle's value.
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>

#include "platform/win32/handles_and_text.h"

intptr_t InheritedNumber(int fd) { return _get_osfhandle(fd); }

int AdoptInheritedFile(intptr_t number) { return _open_osfhandle(number, _O_RDWR | _O_BINARY); }

int AdoptInheritedPipe(intptr_t number) {
    const auto handle = reinterpret_cast<HANDLE>(number);
    if (number == 0 || GetFileType(handle) != FILE_TYPE_PIPE) return -1;
    return _open_osfhandle(number, _O_BINARY);
}

int ReadRecord(int fd, void* record, size_t bytes) {
    auto* to = static_cast<char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const int got = _read(fd, to + done, static_cast<unsigned>(bytes - done));
        if (got <= 0) return 1;
        done += static_cast<size_t>(got);
    }
    return 0;
}

int WriteRecord(int fd, const void* record, size_t bytes) {
    const auto* from = static_cast<const char*>(record);
    size_t done = 0;
    while (done < bytes) {
        // At most 1 GiB a call: the count is an unsigned int.
        const size_t chunk = bytes - done < (1u << 30) ? bytes - done : (1u << 30);
        const int put = _write(fd, from + done, static_cast<unsigned>(chunk));
        if (put <= 0) return 1;
        done += static_cast<size_t>(put);
    }
    return 0;
}

int ResizeFile(int fd, int64_t bytes) { return _chsize_s(fd, bytes); }

int IsTerminal(int fd) { return _isatty(fd) ? 1 : 0; }

// A copy that is not inheritable: a folder's keeps the sharing it was opened with.
int DuplicateDescriptor(int fd, int* copy) {
    *copy = -1;
    HANDLE handle = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), HandleOf(fd), GetCurrentProcess(), &handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return ErrnoOf(GetLastError());
    }
    *copy = DescriptorOf(handle, _O_RDONLY);
    return *copy < 0 ? EMFILE : 0;
}

void CloseDescriptor(int fd) {
    if (fd >= 0) _close(fd);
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

// A pipe has no name a child could open.
int ChildrenReadOurPipes() { return 0; }

int DescriptorPathsNeedNames() { return 1; }
