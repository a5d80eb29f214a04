#include "capture/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "capture/leftover_names.h"
#include "capture/temporary_names.h"

namespace {

constexpr int kNameAttempts = 64;

std::string RandomHex() {
    unsigned char bytes[8] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Never short for 8 bytes once the pool is up; the exclusive create
        // below keeps even a guessed name from being reused.
        const auto now = static_cast<unsigned long long>(time(nullptr)) ^ reinterpret_cast<uintptr_t>(bytes);
        std::memcpy(bytes, &now, sizeof bytes);
    }
    char text[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

std::string FreshTemporaryName() { return kTemporaryPrefix + std::to_string(getpid()) + "-" + RandomHex(); }

// 0 when nothing stands at the name, 1 when a regular file does,
// kErrorNotRegularFile or an errno value otherwise. Links are not followed.
int FinalNameState(int directoryFd, const std::string& name, int* error) {
    struct stat info = {};
    if (fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return 0;
        *error = errno;
        return -1;
    }
    if (S_ISREG(info.st_mode)) return 1;
    *error = S_ISDIR(info.st_mode) ? EISDIR : kErrorNotRegularFile;
    return -1;
}

// Splits "a/b/c.png" into the folder "a/b" and the name "c.png".
int SplitPath(const std::string& path, std::string* directory, std::string* name) {
    const size_t slash = path.rfind('/');
    *directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name->empty() || *name == "." || *name == "..") return EISDIR;
    return 0;
}

// Each file of ours holds an exclusive flock for as long as it is open: a
// sweep removes a file under our prefix only if it can take that lock, which
// a process id cannot tell across PID namespaces or hosts. flock, not a POSIX
// record lock: it belongs to the open file description, so no other close in
// this process drops it, and the copies ffmpeg inherits keep it. Not waited
// for: if someone holds it already, a sweep cannot take it either.
void LockOurFile(int fd) { (void)flock(fd, LOCK_EX | LOCK_NB); }

// A description of the folder of its own, for a flock on the folder: a flock
// belongs to the description, and the folder's descriptor may be shared (a
// dup would share the description too), so one holder's unlock would end
// another's. -1 when it cannot be opened.
int OpenFolderLock(int directoryFd) { return openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A new file under a fresh name of ours in the folder: O_EXCL never takes a
// name that exists, and O_NOFOLLOW never a link planted there. The name is
// noted first, so that a second Ctrl-C removes it (temporary_names.h).
int MakeNamedFile(OutputFile* file, mode_t mode) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        if (NoteTemporaryName(file->directoryFd, name.c_str()) != 0) return EMFILE;
        const int fd = openat(file->directoryFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        const int error = errno;
        if (fd >= 0) {
            LockOurFile(fd);
            TemporaryNameMade(file->directoryFd, name.c_str());
            file->fd = fd;
            file->temporaryName = name;
            return 0;
        }
        ForgetTemporaryName(file->directoryFd, name.c_str());
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// MakeNamedFile under a shared lock on the folder, which a sweep holds
// exclusively while it tests and removes: no sweep sees the name before its
// file is locked.
int CreateNamedFile(OutputFile* file, mode_t mode) {
    // Waits out a sweep. A folder this cannot read, no sweep of ours can list;
    // where a folder takes no flock, a sweep cannot lock it and removes nothing.
    const int folderLock = OpenFolderLock(file->directoryFd);
    while (folderLock >= 0 && flock(folderLock, LOCK_SH) != 0 && errno == EINTR) {
    }
    const int error = MakeNamedFile(file, mode);
    if (folderLock >= 0) close(folderLock);
    return error;
}

// A file with no name in the folder, or where the file system cannot make
// one, a named one of ours.
int CreateUnnamedFile(OutputFile* file, mode_t mode) {
    const int fd = openat(file->directoryFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
        // Locked before it can have a name (GiveTemporaryName), so born locked.
        LockOurFile(fd);
        file->fd = fd;
        return 0;
    }
    // EOPNOTSUPP: this file system; EISDIR or EINVAL: a kernel without O_TMPFILE.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    return CreateNamedFile(file, mode);
}

int OpenDirectory(OutputFile* file, const std::string& directory) {
    *file = {-1, -1, "", ""};
    file->directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return file->directoryFd < 0 ? errno : 0;
}

void CloseAll(OutputFile* file) {
    if (file->fd >= 0) close(file->fd);
    if (file->directoryFd >= 0) close(file->directoryFd);
    file->fd = -1;
    file->directoryFd = -1;
}

// Links the unnamed file at `name`; EEXIST when something is there.
int LinkUnnamedFile(const OutputFile& file, const std::string& name) {
    const std::string self = DescriptorPath(file.fd);
    if (linkat(AT_FDCWD, self.c_str(), file.directoryFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return errno;
    // No /proc: the descriptor itself, which needs CAP_DAC_READ_SEARCH.
    if (linkat(file.fd, "", file.directoryFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}

int GiveTemporaryName(OutputFile* file) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        if (NoteTemporaryName(file->directoryFd, name.c_str()) != 0) return EMFILE;
        const int error = LinkUnnamedFile(*file, name);
        if (error == 0) {
            TemporaryNameMade(file->directoryFd, name.c_str());
            file->temporaryName = name;
            return 0;
        }
        ForgetTemporaryName(file->directoryFd, name.c_str());
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// The file's temporary name is gone (renamed or removed): no longer noted.
void DropTemporaryName(OutputFile* file) {
    if (file->temporaryName.empty()) return;
    ForgetTemporaryName(file->directoryFd, file->temporaryName.c_str());
    file->temporaryName.clear();
}

}  // namespace

const char* OutputErrorText(int error) {
    if (error == kErrorNotRegularFile) return "something other than a regular file is at that name";
    return std::strerror(error);
}

int OutputSpaceError(const OutputFile& file) {
    // More than the largest packet or frame a capture writes at once.
    constexpr off_t kProbeBytes = 4 << 20;
    struct stat info = {};
    if (file.fd < 0 || fstat(file.fd, &info) != 0) return 0;
    int error = posix_fallocate(file.fd, info.st_size, kProbeBytes);
    if (error == EOPNOTSUPP || error == EINVAL) {
        // A file system that cannot reserve: write the probe instead.
        // Not const: zero-initialised storage, which takes no room in the
        // program's file (a const array is stored there, all 64 KiB of it).
        // Nothing writes to it.
        static char zeros[64 * 1024] = {};
        error = 0;
        for (off_t at = info.st_size; at < info.st_size + kProbeBytes && error == 0; at += sizeof zeros) {
            if (pwrite(file.fd, zeros, sizeof zeros, at) < 0) error = errno;
        }
    }
    return error == ENOSPC || error == EDQUOT ? error : 0;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int DescriptorPathsAvailable() {
    struct stat info = {};
    return stat("/proc/self/fd", &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

namespace {

// The new file that will become `name` in the folder the file now holds,
// unless `error` (from getting that folder) or what stands at the name
// refuses it. 0, or the error; on error nothing is left behind.
int CreateForName(OutputFile* file, const std::string& name, int error) {
    if (error == 0 && FinalNameState(file->directoryFd, name, &error) >= 0) {
        file->finalName = name;
        error = CreateUnnamedFile(file, 0666);
    }
    if (error != 0) DiscardOutputFile(file);
    return error;
}

}  // namespace

int CreateOutputFile(OutputFile* file, const std::string& finalPath) {
    std::string directory;
    std::string name;
    *file = {-1, -1, "", ""};
    int error = SplitPath(finalPath, &directory, &name);
    if (error == 0) error = OpenDirectory(file, directory);
    return CreateForName(file, name, error);
}

int CreateOutputFileAt(OutputFile* file, int directoryFd, const std::string& name) {
    *file = {-1, -1, "", ""};
    int error = 0;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) error = EISDIR;
    if (directoryFd < 0) error = EBADF;
    if (error == 0) {
        file->directoryFd = fcntl(directoryFd, F_DUPFD_CLOEXEC, 0);
        if (file->directoryFd < 0) error = errno;
    }
    return CreateForName(file, name, error);
}

int CreateScratchFile(OutputFile* file, const std::string& directory) {
    int error = OpenDirectory(file, directory);
    if (error == 0) error = CreateUnnamedFile(file, 0600);
    if (error == 0 && !file->temporaryName.empty()) {
        // A named one loses its name at once; the descriptor keeps the file.
        unlinkat(file->directoryFd, file->temporaryName.c_str(), 0);
        DropTemporaryName(file);
    }
    if (error != 0) DiscardOutputFile(file);
    return error;
}

int CommitOutputFile(OutputFile* file) {
    if (file == nullptr || file->fd < 0) return EBADF;
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const int state = FinalNameState(file->directoryFd, file->finalName, &error);
        if (state < 0) break;
        // Nothing there: the unnamed file takes the final name in one step, and
        // fails rather than replace anything that appeared meanwhile.
        if (state == 0 && file->temporaryName.empty()) {
            error = LinkUnnamedFile(*file, file->finalName);
            if (error == EEXIST) continue;
            if (error == 0) file->temporaryName.clear();
            break;
        }
        // A regular file there is replaced whole by renaming; rename never
        // follows what it replaces.
        if (file->temporaryName.empty()) error = GiveTemporaryName(file);
        if (error == 0 && renameat(file->directoryFd, file->temporaryName.c_str(), file->directoryFd,
                                   file->finalName.c_str()) != 0) {
            error = errno;
        }
        if (error == 0) DropTemporaryName(file);
        break;
    }
    if (error != 0) {
        DiscardOutputFile(file);
        return error;
    }
    CloseAll(file);
    return 0;
}

void DiscardOutputFile(OutputFile* file) {
    if (file == nullptr) return;
    if (!file->temporaryName.empty() && file->directoryFd >= 0) {
        unlinkat(file->directoryFd, file->temporaryName.c_str(), 0);
        DropTemporaryName(file);
    }
    file->temporaryName.clear();
    CloseAll(file);
}

void RemoveTemporaryFileAt(int directoryFd, const char* name) { unlinkat(directoryFd, name, 0); }

namespace {

// A file a sweep may remove: a regular file of the user running the capture,
// with no other name (a hard link's other name may be anyone's).
bool IsOurLoneFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid();
}

// Removes `name` if it is a leftover: ours, its lock free, and its process,
// where this PID namespace shows it, gone. 1 when removed.
int RemoveIfLeftover(int directoryFd, const char* name, long pid) {
    struct stat named = {};
    if (fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !IsOurLoneFile(named)) return 0;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return 0;
    // For writing where it may be: where a flock is a record lock (NFS), an
    // exclusive one needs it.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(directoryFd, name, O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = openat(directoryFd, name, O_RDONLY | kFlags);
    if (fd < 0) return 0;
    struct stat opened = {};
    int removed = 0;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        IsOurLoneFile(opened) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removed = unlinkat(directoryFd, name, 0) == 0 ? 1 : 0;
    }
    close(fd);
    return removed;
}

}  // namespace

int RemoveLeftoverFilesAt(int directoryFd) {
    // The folder's exclusive lock keeps out a capture between making a file
    // and locking it (CreateNamedFile); while one is, this sweep is skipped.
    const int folderLock = OpenFolderLock(directoryFd);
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
        const long pid = TemporaryNamePid(entry->d_name);
        if (pid != 0) removed += RemoveIfLeftover(directoryFd, entry->d_name, pid);
    }
    closedir(listing);
    return removed;
}

int RemoveLeftoverFiles(const std::string& directory) {
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return 0;
    const int removed = RemoveLeftoverFilesAt(directoryFd);
    close(directoryFd);
    return removed;
}
