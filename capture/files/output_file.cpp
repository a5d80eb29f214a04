#include "capture/files/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "capture/files/leftover_names.h"
#include "capture/files/temporary_names.h"
#include "platform/platform.h"

namespace {

constexpr int kNameAttempts = 64;

std::string RandomHex() {
    unsigned char bytes[8] = {};
    if (RandomBytes(bytes, sizeof bytes) != 0) {
        // Never short for 8 bytes once the pool is up; the exclusive create
        // below keeps even a guessed name from being reused.
        const auto now = static_cast<unsigned long long>(time(nullptr)) ^ reinterpret_cast<uintptr_t>(bytes);
        std::memcpy(bytes, &now, sizeof bytes);
    }
    char text[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

std::string FreshTemporaryName() { return kTemporaryPrefix + std::to_string(OwnProcessId()) + "-" + RandomHex(); }

// 0 when nothing stands at the name, 1 when a regular file does,
// kErrorNotRegularFile or an errno value otherwise. Links are not followed.
int FinalNameState(int directoryFd, const std::string& name, int* error) {
    switch (StateOfName(directoryFd, name, error)) {
        case NameState::kNothing: return 0;
        case NameState::kRegularFile: return 1;
        case NameState::kFolder: *error = EISDIR; return -1;
        case NameState::kOther: *error = kErrorNotRegularFile; return -1;
        case NameState::kUnreadable: return -1;
    }
    return -1;
}

// Splits "a/b/c.png" into the folder "a/b" and the name "c.png".
int SplitPath(const std::string& path, std::string* directory, std::string* name) {
    SplitPathAtLastSeparator(path, directory, name);
    if (name->empty() || *name == "." || *name == "..") return EISDIR;
    return 0;
}

// A new file under a fresh name of ours in the folder, never one that exists
// nor through a link planted there. The name is noted first, so that a second
// Ctrl-C removes it (temporary_names.h).
int MakeNamedFile(OutputFile* file, int mode) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        if (NoteTemporaryName(file->directoryFd, name.c_str()) != 0) return EMFILE;
        int fd = -1;
        const int error = CreateFileIn(file->directoryFd, name, mode, &fd);
        if (error == 0) {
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
int CreateUnnamedFile(OutputFile* file, int mode) {
    const int error = CreateUnnamedFileIn(file->directoryFd, mode, &file->fd);
    if (error != EOPNOTSUPP) return error;
    return MakeNamedFile(file, mode);
}

int OpenDirectory(OutputFile* file, const std::string& directory) {
    *file = {-1, -1, "", ""};
    return OpenFolder(directory, &file->directoryFd);
}

void CloseAll(OutputFile* file) {
    CloseDescriptor(file->fd);
    CloseFolder(file->directoryFd);
    file->fd = -1;
    file->directoryFd = -1;
}

int GiveTemporaryName(OutputFile* file) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = FreshTemporaryName();
        if (NoteTemporaryName(file->directoryFd, name.c_str()) != 0) return EMFILE;
        const int error = LinkUnnamedFileIn(file->fd, file->directoryFd, name);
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
    constexpr int64_t kProbeBytes = 4 << 20;
    return file.fd < 0 ? 0 : FileGrowthError(file.fd, file.directoryFd, kProbeBytes);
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
    if (!IsPlainName(name)) error = EISDIR;
    if (directoryFd < 0) error = EBADF;
    // A copy of the folder as held (Windows: still without delete sharing).
    if (error == 0) error = DuplicateDescriptor(directoryFd, &file->directoryFd);
    return CreateForName(file, name, error);
}

int CreateScratchFile(OutputFile* file, const std::string& directory) {
    int error = OpenDirectory(file, directory);
    if (error == 0) error = CreateUnnamedFile(file, 0600);
    // A named one loses its name at once, the descriptor keeping the file,
    // unless the children it is for reach it by that name (Windows, where a
    // capture that was killed leaves it to RemoveLeftoverFiles).
    if (error == 0 && !file->temporaryName.empty() && !DescriptorPathsNeedNames()) {
        RemoveNameIn(file->directoryFd, file->temporaryName.c_str());
        DropTemporaryName(file);
    }
    if (error != 0) DiscardOutputFile(file);
    return error;
}

int CommitOutputFile(OutputFile* file) {
    if (file == nullptr || file->fd < 0) return EBADF;
    if (file->finalName.empty()) {
        DiscardOutputFile(file);
        return EINVAL;
    }
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const int state = FinalNameState(file->directoryFd, file->finalName, &error);
        if (state < 0) break;
        // Nothing there: the unnamed file takes the final name in one step, and
        // fails rather than replace anything that appeared meanwhile.
        if (state == 0 && file->temporaryName.empty()) {
            error = LinkUnnamedFileIn(file->fd, file->directoryFd, file->finalName);
            if (error == EEXIST) continue;
            if (error == 0) file->temporaryName.clear();
            break;
        }
        // A regular file there is replaced whole by renaming; rename never
        // follows what it replaces. Nothing there: a rename that fails rather
        // than replace what appeared meanwhile, which is then looked at again.
        if (file->temporaryName.empty()) error = GiveTemporaryName(file);
        if (error != 0) break;
        error = RenameIn(file->directoryFd, file->temporaryName, file->finalName, state == 1 ? 1 : 0);
        if (error == EEXIST && state == 0) continue;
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
        RemoveNameIn(file->directoryFd, file->temporaryName.c_str());
        DropTemporaryName(file);
    }
    file->temporaryName.clear();
    CloseAll(file);
}

void RemoveTemporaryFileAt(int directoryFd, const char* name) { RemoveNameIn(directoryFd, name); }

int RemoveLeftoverFilesAt(int directoryFd) { return RemoveUnusedFilesIn(directoryFd, TemporaryNamePid); }

int RemoveLeftoverFiles(const std::string& directory) {
    int directoryFd = -1;
    if (OpenFolder(directory, &directoryFd) != 0) return 0;
    const int removed = RemoveLeftoverFilesAt(directoryFd);
    CloseFolder(directoryFd);
    return removed;
}
