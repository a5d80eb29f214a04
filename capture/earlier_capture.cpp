/*
 * Finds the files in a folder whose names fit a capture's, and either refuses the folder or
 * removes them. ClearEarlierCapture gets the names from EarlierCaptureFiles, which filters the
 * folder's regular files through IsCaptureName, so other files neither block a capture nor get
 * deleted.
 */
#include "capture/earlier_capture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/capture_exits.h"
#include "capture/files/folder_files.h"

namespace {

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
    // The name must end right after ".png": "frame-000123.png" and "frame-1234567.png" match,
    // "frame-12345.png" and "frame-000123.png.bak" do not.
    return digits >= 6 && std::strcmp(p, ".png") == 0;
}

// The regular files in the folder that an earlier capture wrote there.
std::vector<std::string> EarlierCaptureFiles(int folderFd) {
    std::vector<std::string> names;
    for (const std::string& name : RegularFilesIn(folderFd)) {
        if (IsCaptureName(name.c_str())) names.push_back(name);
    }
    return names;
}

}  // namespace

int ClearEarlierCapture(int folderFd, const std::string& folder, int overwrite) {
    const std::vector<std::string> names = EarlierCaptureFiles(folderFd);
    if (names.empty()) return 0;
    if (!overwrite) {
        std::fprintf(stderr,
                     "quenmar-intro: %s holds an earlier capture (%zu file%s: frames, audio.wav); "
                     "give --overwrite to replace it, or another folder\n",
                     folder.c_str(), names.size(), names.size() == 1 ? "" : "s");
        return kExitCantCreate;
    }
    std::string failed;
    const int error = RemoveFilesIn(folderFd, names, &failed);
    // Removal stops at the first failure, so files before it are already gone; the message names
    // the file, or the folder if no name was given.
    if (error != 0) return CantCreate(failed.empty() ? folder : folder + "/" + failed, error);
    std::fprintf(stderr, "quenmar-intro: removed the %zu file%s of an earlier capture from %s\n", names.size(),
                 names.size() == 1 ? "" : "s", folder.c_str());
    return 0;
}

