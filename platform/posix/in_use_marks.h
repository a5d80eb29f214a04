// How a file of ours is marked in use, for the sweep of leftover files
// (new_files.cpp makes, unused_files.cpp sweeps). Each file holds an
// exclusive flock for as long as it is open: a sweep removes a file only if
// it can take that lock, which a process id cannot tell across PID namespaces
// or hosts. flock, not a POSIX record lock: it belongs to the open file
// description, so no other close in this process drops it, and the copies
// children inherit keep it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>

// Not waited for: if someone holds it already, a sweep cannot take it either.
inline void MarkInUse(int fd) { (void)flock(fd, LOCK_EX | LOCK_NB); }

// A description of the folder of its own, for a flock on the folder: a flock
// belongs to the description, and the folder's descriptor may be shared (a
// dup would share the description too), so one holder's unlock would end
// another's. A sweep holds it exclusively while it tests and removes, a maker
// of a named file shared until the file is marked. -1 when it cannot be opened.
inline int OpenFolderLock(int folderFd) { return openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
