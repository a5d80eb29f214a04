// Pipes, and a file poured into one by the kernel.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int MakePipe(int ends[2], size_t bytes) {
    if (pipe2(ends, O_CLOEXEC) != 0) return errno;
    if (bytes > 0) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes));
    return 0;
}

int PourFileIntoPipe(int fileFd, int pipeFd) {
    struct stat info = {};
    if (fstat(fileFd, &info) != 0) return 1;
    fcntl(pipeFd, F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups; a smaller pipe still works
    loff_t offset = 0;
    while (offset < info.st_size) {
        const ssize_t moved = splice(fileFd, &offset, pipeFd, nullptr, static_cast<size_t>(info.st_size - offset),
                                     SPLICE_F_MORE);
        if (moved > 0) continue;
        if (moved < 0 && errno == EINTR) continue;
        if (moved == 0 || errno != EINVAL) return 1;
        // A file system that cannot splice: through a buffer.
        char buffer[1 << 16];
        const ssize_t got = pread(fileFd, buffer, sizeof buffer, offset);
        if (got <= 0 || WriteRecord(pipeFd, buffer, static_cast<size_t>(got)) != 0) return 1;
        offset += got;
    }
    return 0;
}
