// Pipes.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int MakePipe(int ends[2], size_t bytes) {
    if (pipe2(ends, O_CLOEXEC) != 0) return errno;
    if (bytes > 0) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes));
    return 0;
}

