#include "capture/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>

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

// A new file under a fresh name of ours in the folder: O_EXCL never takes a
// name that exists, and O_NOFOLLOW never a link planted there. The name is
// noted first, so that a second Ctrl-C removes it (temporary_names.h).
int CreateNamedFile(OutputFile* file, mode_t mode) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        if (NoteTemporaryName(file->directoryFd, name.c_str()) != 0) return EMFILE;
        const int fd = openat(file->directoryFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        const int error = errno;
        if (fd >= 0) {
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

// A file with no name in the folder, or where the file system cannot make
// one, a named one of ours.
int CreateUnnamedFile(OutputFile* file, mode_t mode) {
    const int fd = openat(file->directoryFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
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
        static const char zeros[64 * 1024] = {};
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

int CreateOutputFile(OutputFile* file, const std::string& finalPath) {
    std::string directory;
    std::string name;
    *file = {-1, -1, "", ""};
    int error = SplitPath(finalPath, &directory, &name);
    if (error == 0) error = OpenDirectory(file, directory);
    if (error == 0 && FinalNameState(file->directoryFd, name, &error) >= 0) {
        file->finalName = name;
        error = CreateUnnamedFile(file, 0666);
    }
    if (error != 0) DiscardOutputFile(file);
    return error;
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
    if (error == 0 && FinalNameState(file->directoryFd, name, &error) >= 0) {
        file->finalName = name;
        error = CreateUnnamedFile(file, 0666);
    }
    if (error != 0) DiscardOutputFile(file);
    return error;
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

int RemoveLeftoverFiles(const std::string& directory) {
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return 0;
    DIR* listing = fdopendir(dup(directoryFd));
    if (listing == nullptr) {
        close(directoryFd);
        return 0;
    }
    const size_t prefixLength = std::strlen(kTemporaryPrefix);
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, kTemporaryPrefix, prefixLength) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name + prefixLength, &end, 10);
        if (end == name + prefixLength || *end != '-' || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its capture still runs
        struct stat info = {};
        if (fstatat(directoryFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlinkat(directoryFd, name, 0) == 0) ++removed;
    }
    closedir(listing);
    close(directoryFd);
    return removed;
}

// /proc/self/fd/N names the open folder itself, not its path looked up again.
int RemoveLeftoverFilesAt(int directoryFd) { return RemoveLeftoverFiles(DescriptorPath(directoryFd)); }
