// New files in a held folder: named ones made with O_EXCL (never a name that
// exists) and O_NOFOLLOW (never a link planted there), unnamed ones with
// O_TMPFILE, linked in later. Each is marked in use from its birth.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/in_use_marks.h"

int CreateFileIn(int folderFd, const std::string& name, int mode, int* fd) {
    // Under a shared lock on the folder, which a sweep holds exclusively: no
    // sweep sees the name before its file is marked. It waits out a sweep. A
    // folder this cannot read, no sweep can list; where a folder takes no
    // flock, a sweep cannot lock it and removes nothing.
    const int folderLock = OpenFolderLock(folderFd);
    while (folderLock >= 0 && flock(folderLock, LOCK_SH) != 0 && errno == EINTR) {
    }
    *fd = openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    const int error = *fd < 0 ? errno : 0;
    if (*fd >= 0) MarkInUse(*fd);
    if (folderLock >= 0) close(folderLock);
    return error;
}

int CreateUnnamedFileIn(int folderFd, int mode, int* fd) {
    *fd = openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
    if (*fd >= 0) {
        // Marked before it can have a name, so born marked.
        MarkInUse(*fd);
        return 0;
    }
    // EOPNOTSUPP: this file system; EISDIR or EINVAL: a kernel without O_TMPFILE.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return EOPNOTSUPP;
    return errno;
}

int LinkUnnamedFileIn(int fd, int folderFd, const std::string& name) {
    const std::string self = DescriptorPath(fd);
    if (linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return errno;
    // No /proc: the descriptor itself, which needs CAP_DAC_READ_SEARCH.
    if (linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}
