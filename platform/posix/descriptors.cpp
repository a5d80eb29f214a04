// Descriptors handed to children and taken up by them, whole records through
// them, and the paths other processes reach them by.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

intptr_t InheritedNumber(int fd) { return fd; }

int AdoptInheritedFile(intptr_t number) {
    // Each of the child's own children inherits only what it is given.
    fcntl(static_cast<int>(number), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(number);
}

int AdoptInheritedPipe(intptr_t number) {
    if (number < 3 || number > 65535) return -1;
    const int fd = static_cast<int>(number);
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return -1;
    return AdoptInheritedFile(fd);
}

int ReadRecord(int fd, void* record, size_t bytes) {
    auto* to = static_cast<char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = read(fd, to + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 1;
        done += static_cast<size_t>(got);
    }
    return 0;
}

int WriteRecord(int fd, const void* record, size_t bytes) {
    const auto* from = static_cast<const char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t put = write(fd, from + done, bytes - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 1;
        done += static_cast<size_t>(put);
    }
    return 0;
}

int ResizeFile(int fd, int64_t bytes) { return ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : errno; }

int IsTerminal(int fd) { return isatty(fd) ? 1 : 0; }

int DuplicateDescriptor(int fd, int* copy) {
    *copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return *copy < 0 ? errno : 0;
}

void CloseDescriptor(int fd) {
    if (fd >= 0) close(fd);
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int DescriptorPathsAvailable() {
    struct stat info = {};
    return stat("/proc/self/fd", &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

// /proc/self/fd/N opens the child's own copy of a pipe as well as of a file.
int ChildrenReadOurPipes() { return 1; }

int DescriptorPathsNeedNames() { return 0; }
