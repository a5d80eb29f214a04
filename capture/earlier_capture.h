// An earlier capture in the frame folder: frames beside a WAV of another
// length would pass for one capture, so a folder holding one is refused, or
// with --overwrite emptied of it first.
#pragma once

#include <string>

// Looks in the folder held open as `folderFd` (named `folder` in messages)
// and removes the earlier capture's files from it with `overwrite`; nothing
// is looked up by the folder's path again. 0, or the exit code after the
// message.
int ClearEarlierCapture(int folderFd, const std::string& folder, int overwrite);
