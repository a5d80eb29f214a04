#include "capture/capture_outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <system_error>

#include "capture/capture_exits.h"
#include "capture/draw/segments.h"
#include "capture/earlier_capture.h"
#include "capture/files/folder_files.h"

namespace {

// A capture killed by SIGKILL may leave files under our temporary prefix
// (only where a folder cannot hold unnamed files, or in the instant a file
// takes its name); the next capture into the same folder removes them.
void NoteLeftoversRemoved(int removed, const std::string& folder) {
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

}  // namespace

CaptureOutputs NoCaptureOutputs() {
    return {-1, {-1, -1, "", ""}, {-1, -1, "", ""}, "", "", {}, {-1, -1, "", ""}, {-1, -1, "", ""}};
}

int PrepareCaptureOutputs(const CaptureOptions& options, CaptureOutputs* out) {
    if (options.videoPath != nullptr) {
        out->videoPath = options.videoPath;
        const std::string folder = FolderOf(out->videoPath);
        NoteLeftoversRemoved(RemoveLeftoverFiles(folder), folder);
        int error = CreateOutputFile(&out->video, out->videoPath);
        if (error != 0) return CantCreate(out->videoPath, error);
        // The scratch files beside the video, on the file system it will be written to.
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
        if (error == 0) error = OpenFolder(dir, &out->frameFolderFd);
        if (error != 0) return CantCreate(dir, error);
        NoteLeftoversRemoved(RemoveLeftoverFilesAt(out->frameFolderFd), dir);
        error = ClearEarlierCapture(out->frameFolderFd, dir, options.overwrite);
        if (error != 0) return error;
        out->wavFinalPath = dir + "/audio.wav";
        error = CreateOutputFileAt(&out->wav, out->frameFolderFd, "audio.wav");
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
    CloseFolder(out->frameFolderFd);
    out->frameFolderFd = -1;
}
