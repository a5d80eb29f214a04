// The regular files in a capture's folder, looked at and removed without
// following any link planted there.
#pragma once

#include <string>
#include <vector>

// The names of the regular files directly in `folder` (no links, folders or
// devices); none when it cannot be read.
std::vector<std::string> RegularFilesIn(const std::string& folder);

// Removes these names from `folder` (a name already gone is no error). 0, or
// the errno value with the name that failed in `failed`.
int RemoveFilesIn(const std::string& folder, const std::vector<std::string>& names, std::string* failed);
