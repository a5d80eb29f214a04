#include "capture/capture_outputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <system_error>

#include "capture/capture_run.h"

namespace {

// A capture killed by SIGKILL may leave files under our temporary prefix
// (only where a folder cannot hold unnamed files, or in the instant a file
// takes its name); the next capture into the same folder removes them.
void RemoveLeftovers(const std::string& folder) {
    const int removed = RemoveLeftoverFiles(folder);
    if (removed == 0) return;
    std::fprintf(stderr, "quenmar-intro: removed %d unfinished file%s left in %s by a capture that was killed\n",
                 removed, removed == 1 ? "" : "s", folder.c_str());
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p; 0 or the errno value.
int MakeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return error.value();
    return std::filesystem::is_directory(path, error) ? 0 : ENOTDIR;
}

// "frame-" six digits or more ".png", or "audio.wav": a name a capture writes.
bool IsCaptureName(const char* name) {
    if (std::strcmp(name, "audio.wav") == 0) return true;
    if (std::strncmp(name, "frame-", 6) != 0) return false;
    const char* p = name + 6;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        ++p;
        ++digits;
    }
    return digits >= 6 && std::strcmp(p, ".png") == 0;
}

// The regular files in the folder that an earlier capture wrote there.
std::vector<std::string> EarlierCaptureFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        if (!IsCaptureName(entry->d_name)) continue;
        struct stat info = {};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

// Frames beside a WAV of another length would pass for one capture: a folder
// holding an earlier capture is refused, or with --overwrite emptied of it
// first. 0, or the exit code after the message.
int ClearEarlierCapture(const std::string& folder, int overwrite) {
    const std::vector<std::string> names = EarlierCaptureFiles(folder);
    if (names.empty()) return 0;
    if (!overwrite) {
        std::fprintf(stderr,
                     "quenmar-intro: %s holds an earlier capture (%zu file%s: frames, audio.wav); "
                     "give --overwrite to replace it, or another folder\n",
                     folder.c_str(), names.size(), names.size() == 1 ? "" : "s");
        return kExitCantCreate;
    }
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return CantCreate(folder, errno);
    for (const std::string& name : names) {
        if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            const int error = errno;
            close(dir);
            return CantCreate(folder + "/" + name, error);
        }
    }
    close(dir);
    std::fprintf(stderr, "quenmar-intro: removed the %zu file%s of an earlier capture from %s\n", names.size(),
                 names.size() == 1 ? "" : "s", folder.c_str());
    return 0;
}

}  // namespace

CaptureOutputs NoCaptureOutputs() { return {{-1, -1, "", ""}, {-1, -1, "", ""}, "", ""}; }

int CantCreate(const std::string& path, int error) {
    std::fprintf(stderr, "quenmar-intro: cannot create %s: %s\n", path.c_str(), OutputErrorText(error));
    return kExitCantCreate;
}

int CantWrite(const std::string& path, int error) {
    std::fprintf(stderr, "quenmar-intro: cannot write %s: %s\n", path.c_str(), OutputErrorText(error));
    return kExitCantCreate;
}

int PrepareCaptureOutputs(const CaptureOptions& options, CaptureOutputs* out) {
    if (options.videoPath != nullptr) {
        out->videoPath = options.videoPath;
        RemoveLeftovers(FolderOf(out->videoPath));
        const int error = CreateOutputFile(&out->video, out->videoPath);
        if (error != 0) return CantCreate(out->videoPath, error);
    }
    if (options.directory != nullptr) {
        const std::string dir = options.directory;
        int error = MakeFolder(dir);
        if (error != 0) return CantCreate(dir, error);
        RemoveLeftovers(dir);
        error = ClearEarlierCapture(dir, options.overwrite);
        if (error != 0) return error;
        out->wavFinalPath = dir + "/audio.wav";
        error = CreateOutputFile(&out->wav, out->wavFinalPath);
        if (error != 0) return CantCreate(out->wavFinalPath, error);
    } else {
        // Only ffmpeg reads this one: it never has a name anyone could reach.
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
        const int error = CreateScratchFile(&out->wav, folder);
        if (error != 0) return CantCreate("a temporary WAV in " + folder, error);
    }
    return 0;
}

void RemoveCaptureOutputs(CaptureOutputs* out) {
    DiscardOutputFile(&out->wav);
    DiscardOutputFile(&out->video);
}
