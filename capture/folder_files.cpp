/*
 * Lists and removes a folder's plain files through an open directory handle, so each name is
 * resolved against that folder even if its path is renamed meanwhile. Removal stops at the first
 * name that fails, leaving the later ones in place.
 */
#include "capture/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        struct stat info = {};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

int RemoveFilesIn(const std::string& folder, const std::vector<std::string>& names, std::string* failed) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        if (failed != nullptr) *failed = "";
        return errno;
    }
    for (const std::string& name : names) {
        // Without flags, unlinkat removes a link itself, not its target, and refuses a directory.
        if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            // Saved first, since close may overwrite errno.
            const int error = errno;
            close(dir);
            if (failed != nullptr) *failed = name;
            return error;
        }
    }
    close(dir);
    return 0;
}
