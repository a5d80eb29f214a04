#include "capture/capture_outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <system_error>

#include "capture/capture_run.h"
#include "capture/folder_files.h"
#include "capture/capture_segments.h"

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
    for (const std::string& name : RegularFilesIn(folder)) {
        if (IsCaptureName(name.c_str())) names.push_back(name);
    }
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
    std::string failed;
    const int error = RemoveFilesIn(folder, names, &failed);
    if (error != 0) return CantCreate(failed.empty() ? folder : folder + "/" + failed, error);
    std::fprintf(stderr, "quenmar-intro: removed the %zu file%s of an earlier capture from %s\n", names.size(),
                 names.size() == 1 ? "" : "s", folder.c_str());
    return 0;
}

}  // namespace

CaptureOutputs NoCaptureOutputs() {
    return {{-1, -1, "", ""}, {-1, -1, "", ""}, "", "", {}, {-1, -1, "", ""}, {-1, -1, "", ""}};
}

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
        int error = CreateOutputFile(&out->video, out->videoPath);
        if (error != 0) return CantCreate(out->videoPath, error);
        // Beside the video, on the file system it will be written to.
        const std::string folder = FolderOf(out->videoPath);
        const uint64_t segments = SegmentCount(CaptureFrameCount(options.rate, EffectiveCaptureLength(options)));
        error = CreateScratchFile(&out->soundTrack, folder);
        for (uint64_t s = 0; s <= segments && error == 0; ++s) {
            OutputFile file = {-1, -1, "", ""};
            error = CreateScratchFile(&file, folder);
            if (error != 0) break;
            if (s < segments) {
                out->segments.push_back(file);
            } else {
                out->segmentList = file;
            }
        }
        if (error != 0) return CantCreate("the segments of " + out->videoPath + " in " + folder, error);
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
    for (OutputFile& segment : out->segments) DiscardOutputFile(&segment);
    out->segments.clear();
    DiscardOutputFile(&out->segmentList);
    DiscardOutputFile(&out->soundTrack);
}
