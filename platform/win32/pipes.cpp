// Pipes, and a file poured into one.
#include "platform/platform.h"

#include <fcntl.h>

#include <vector>

#include "platform/win32/handles_and_text.h"

int MakePipe(int ends[2], size_t bytes) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, static_cast<DWORD>(bytes))) return ErrnoOf(GetLastError());
    // DescriptorOf takes over each handle and closes it on failure, so from here only descriptors
    // are left to clean up.
    ends[0] = DescriptorOf(readEnd, _O_RDONLY | _O_BINARY);
    ends[1] = DescriptorOf(writeEnd, _O_WRONLY | _O_BINARY);
    if (ends[0] >= 0 && ends[1] >= 0) return 0;
    CloseDescriptor(ends[0]);
    CloseDescriptor(ends[1]);
    return EMFILE;
}

int PourFileIntoPipe(int fileFd, int pipeFd) {
    const HANDLE file = HandleOf(fileFd);
    std::vector<char> buffer(1 << 16);
    for (ULONGLONG offset = 0;;) {
        // An explicit offset starts the copy at byte 0, wherever the file's position stands. It is
        // split in halves: 5368709120 becomes OffsetHigh 1 and Offset 1073741824.
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        // With an offset given, a read at the end fails with ERROR_HANDLE_EOF, which counts as
        // done.
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : 1;
        if (got == 0) return 0;
        if (WriteRecord(pipeFd, buffer.data(), got) != 0) return 1;
        offset += got;
    }
}
