#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int FileGrowthError(int fd, int, int64_t bytes) {
    struct stat info = {};
    if (fd < 0 || fstat(fd, &info) != 0) return 0;
    int error = posix_fallocate(fd, info.st_size, static_cast<off_t>(bytes));
    if (error == EOPNOTSUPP || error == EINVAL) {
        // A file system that cannot reserve: write the probe instead.
        // Not const: zero-initialised storage, which takes no room in the
        // program's file (a const array is stored there, all 64 KiB of it).
        // Nothing writes to it.
        static char zeros[64 * 1024] = {};
        error = 0;
        for (off_t at = info.st_size; at < info.st_size + bytes && error == 0; at += sizeof zeros) {
            if (pwrite(fd, zeros, sizeof zeros, at) < 0) error = errno;
        }
    }
    return error == ENOSPC || error == EDQUOT ? error : 0;
}
