/*
 * Removes the files in the order given and stops at the first failure, leaving the later ones in
 * place.
 */
#include "capture/files/folder_files.h"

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
