// Pipes.
#include "platform/platform.h"

#include <fcntl.h>

#include <vector>

#include "platform/win32/handles_and_text.h"

int MakePipe(int ends[2], size_t bytes) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, static_cast<DWORD>(bytes))) return ErrnoOf(GetLastError());
    ends[0] = DescriptorOf(readEnd, _O_RDONLY | _O_BINARY);
    ends[1] = DescriptorOf(writeEnd, _O_WRONLY | _O_BINARY);
    if (ends[0] >= 0 && ends[1] >= 0) return 0;
    CloseDescriptor(ends[0]);
    CloseDescriptor(ends[1]);
    return EMFILE;
}

