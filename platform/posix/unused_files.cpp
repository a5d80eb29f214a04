// The sweep of files that killed processes of ours left in a folder: a file
// is removed only while its in-use mark is free (in_use_marks.h).
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/in_use_marks.h"

namespace {

// A file a sweep may remove: a regular file of the user running this, with
// no other name (a hard link's other name may be anyone's).
bool IsOurLoneFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid();
}

// Removes `name` if it is unused: ours, its mark free, and its creator, where
// this PID namespace shows it, gone. 1 when removed.
int RemoveIfUnused(int folderFd, const char* name, long pid) {
    struct stat named = {};
    if (fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !IsOurLoneFile(named)) return 0;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return 0;
    // For writing where it may be: where a flock is a record lock (NFS), an
    // exclusive one needs it.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(folderFd, name, O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = openat(folderFd, name, O_RDONLY | kFlags);
    if (fd < 0) return 0;
    struct stat opened = {};
    int removed = 0;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        IsOurLoneFile(opened) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removed = unlinkat(folderFd, name, 0) == 0 ? 1 : 0;
    }
    close(fd);
    return removed;
}

}  // namespace

int RemoveUnusedFilesIn(int folderFd, long (*creatorOf)(const char* name)) {
    // The folder's exclusive lock keeps out a maker between making a file and
    // marking it (CreateFileIn); while one is, this sweep is skipped.
    const int folderLock = OpenFolderLock(folderFd);
    if (folderLock < 0) return 0;
    if (flock(folderLock, LOCK_EX | LOCK_NB) != 0) {
        close(folderLock);
        return 0;
    }
    // The listing reads through that description, so the lock lasts until closedir.
    DIR* listing = fdopendir(folderLock);
    if (listing == nullptr) {
        close(folderLock);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const long pid = creatorOf(entry->d_name);
        if (pid != 0) removed += RemoveIfUnused(folderFd, entry->d_name, pid);
    }
    closedir(listing);
    return removed;
}
