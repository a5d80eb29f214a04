// A capture's frame folder, opened once by the path the user gave and held:
// every file in it is then looked at, made and removed through that
// descriptor, so a folder swapped in under the same path later is never
// touched. Links planted in it are never followed.
#pragma once

#include <string>
#include <vector>

// The folder's own calls (OpenFolder, RegularFilesIn, HoldsRegularFile,
// RemoveFileIn, ...) are the platform's.
#include "platform/platform.h"

// Removes these names from the folder, as RemoveFileIn does. 0, or the errno value with
// the name that failed in `failed`.
int RemoveFilesIn(int folderFd, const std::vector<std::string>& names, std::string* failed);
