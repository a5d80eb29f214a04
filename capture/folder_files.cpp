/*
 * Works on names relative to an open directory descriptor, so the path itself is used just once,
 * in OpenFolder. Listing and removal both pass each name through HoldsRegularFile, and
 * RemoveFilesIn is a loop over RemoveFileIn. The descriptor has to stay open across these calls
 * until CloseFolder.
 */
#include "capture/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int OpenFolder(const std::string& path, int* folderFd) {
    *folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return *folderFd < 0 ? errno : 0;
}

void CloseFolder(int folderFd) {
    if (folderFd >= 0) close(folderFd);
}

std::vector<std::string> RegularFilesIn(int folderFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor that fdopendir took, so the listing runs on a duplicate
    // and the caller's folderFd stays open.
    const int copy = folderFd >= 0 ? fcntl(folderFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0) return names;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return names;
    }
    // The copy shares the held descriptor's position, which an earlier listing moved.
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        if (HoldsRegularFile(folderFd, entry->d_name)) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

int HoldsRegularFile(int folderFd, const std::string& name) {
    struct stat info = {};
    return fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
}

int RemoveFileIn(int folderFd, const std::string& name) {
    // Only a regular file: a link, FIFO or folder at one of our names is not ours.
    if (!HoldsRegularFile(folderFd, name)) return 0;
    // ENOENT here means the file went away after the check above, which counts as removed.
    return unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT ? errno : 0;
}

int RemoveFilesIn(int folderFd, const std::vector<std::string>& names, std::string* failed) {
    for (const std::string& name : names) {
        const int error = RemoveFileIn(folderFd, name);
        if (error != 0) {
            if (failed != nullptr) *failed = name;
            return error;
        }
    }
    return 0;
}
