// The files a capture writes, made so that nothing already standing at a name
// is ever opened, followed or written through. A file is first created with no
// name in its target folder (O_TMPFILE), or where the file system cannot do
// that under a fresh unguessable name of our own prefix, opened with
// O_CREAT | O_EXCL | O_NOFOLLOW; it takes its final name only when complete,
// and only over a regular file or nothing. Each is locked from its creation
// until closed, so that another capture's sweep knows it is in use.
#pragma once

#include <string>

// DescriptorPath and DescriptorPathsAvailable, by which ffmpeg reaches these
// files, are the platform's.
#include "platform/platform.h"

// Names of our own temporary files start with this, then the creating
// process's id and random hex: ".quenmar-capture-1234-9f3c...".
constexpr const char* kTemporaryPrefix = ".quenmar-capture-";

// An error beyond errno's: the final name holds something other than a
// regular file or a folder (a link, a FIFO, a device), which is never
// replaced. A folder there gives EISDIR.
constexpr int kErrorNotRegularFile = -1;

struct OutputFile {
    int fd;                     // open for reading and writing; -1: none
    int directoryFd;            // the folder it goes into
    std::string finalName;      // within that folder
    std::string temporaryName;  // its name there until committed; "" while it has none
};

// The text for an error of this unit: strerror's, or the one for
// kErrorNotRegularFile.
const char* OutputErrorText(int error);

// A new, empty file that will become `finalPath`. 0, or the error; on error
// nothing is left behind. Refuses at once when the final name holds something
// other than a regular file.
int CreateOutputFile(OutputFile* file, const std::string& finalPath);

// The same for the file `name` (no slash) in the folder held open as
// `directoryFd`, which the file keeps a duplicate of: whatever the folder's
// path comes to name meanwhile, the file goes into that folder.
int CreateOutputFileAt(OutputFile* file, int directoryFd, const std::string& name);

// A new, empty file in `directory` that never gets a name (or loses it at
// once): gone with the process, however that ends. 0, or the error.
int CreateScratchFile(OutputFile* file, const std::string& directory);

// Gives the complete file its final name and closes it. 0, or the error (the
// file is then discarded).
int CommitOutputFile(OutputFile* file);

// Closes the file and removes any name it has; nothing is left.
void DiscardOutputFile(OutputFile* file);

// ENOSPC or EDQUOT when the file cannot grow by a few more megabytes, else 0:
// what to report when the program writing it (ffmpeg) gave up. The file
// itself may grow by the test, so it is for a file about to be discarded.
int OutputSpaceError(const OutputFile& file);

// Removes what captures that were killed (SIGKILL) left in the folder: each
// file of the exact form of our temporary names (leftover_names.h), a regular
// file with one link, owned by the user running this, that no running capture
// holds (POSIX: its lock is free, which is seen across PID namespaces, and its
// process, where this namespace shows it, is gone; Windows: no process has it
// open). The POSIX form skips the sweep while a capture is making a named
// file there. How many were removed.
int RemoveLeftoverFilesAt(int directoryFd);

// RemoveLeftoverFilesAt on the folder at that path.
int RemoveLeftoverFiles(const std::string& directory);
