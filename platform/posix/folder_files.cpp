// Names in a folder held open by its descriptor: looked at, listed, renamed
// and removed through it (fstatat, unlinkat, renameat), links never followed.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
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

void SplitPathAtLastSeparator(const std::string& path, std::string* folder, std::string* name) {
    const size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

int IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos ? 1 : 0;
}

std::vector<std::string> RegularFilesIn(int folderFd) {
    std::vector<std::string> names;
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

NameState StateOfName(int folderFd, const std::string& name, int* error) {
    struct stat info = {};
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return NameState::kNothing;
        *error = errno;
        return NameState::kUnreadable;
    }
    if (S_ISREG(info.st_mode)) return NameState::kRegularFile;
    return S_ISDIR(info.st_mode) ? NameState::kFolder : NameState::kOther;
}

int HoldsRegularFile(int folderFd, const std::string& name) {
    struct stat info = {};
    return fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
}

int RemoveFileIn(int folderFd, const std::string& name) {
    // Only a regular file: a link, FIFO or folder at one of our names is not ours.
    if (!HoldsRegularFile(folderFd, name)) return 0;
    return unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT ? errno : 0;
}

void RemoveNameIn(int folderFd, const char* name) { unlinkat(folderFd, name, 0); }

int RenameIn(int folderFd, const std::string& from, const std::string& to, int replace) {
#ifdef RENAME_NOREPLACE
    if (!replace) {
        if (renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        // A file system that cannot refuse: the plain rename, as where the flag is unknown.
        if (errno != EINVAL && errno != ENOSYS) return errno;
    }
#endif
    (void)replace;
    return renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? 0 : errno;
}
