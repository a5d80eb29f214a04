// A capture's frame folder, opened once by the path the user gave and held:
// every file in it is then looked at, made and removed through that
// descriptor, so a folder swapped in under the same path later is never
// touched. Links planted in it are never followed.
#pragma once

#include <string>
#include <vector>

// The folder at `path` as it stands now, held open in *folderFd. 0, or the
// errno value.
int OpenFolder(const std::string& path, int* folderFd);
void CloseFolder(int folderFd);

// The names of the regular files directly in the folder (no links, folders
// or devices); none when it cannot be read.
std::vector<std::string> RegularFilesIn(int folderFd);

// 1 when `name` in the folder is a regular file, else 0.
int HoldsRegularFile(int folderFd, const std::string& name);

// Removes this name from the folder if it is a regular file; a name already
// gone, or holding anything else, is no error. 0, or the errno value.
int RemoveFileIn(int folderFd, const std::string& name);

// Removes these names from the folder, as above. 0, or the errno value with
// the name that failed in `failed`.
int RemoveFilesIn(int folderFd, const std::vector<std::string>& names, std::string* failed);
