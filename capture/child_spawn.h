// What the POSIX forms that start child processes share (the ffmpeg encoder,
// the capture's workers); capture/windows_child.h is the Windows side's.
#pragma once

#if !defined(_WIN32)
#include <spawn.h>

// Spawn attributes for a child of the capture: the signals the capture
// ignores (SIGPIPE) or catches (SIGINT, SIGTERM, SIGHUP) back at their
// defaults, and a process group of its own, so that a Ctrl-C at the terminal
// reaches the capture alone and the capture decides how its children end.
// posix_spawnattr_destroy frees them.
void InitChildSpawnAttributes(posix_spawnattr_t* attributes);
#endif
