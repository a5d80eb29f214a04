/*
 * Fills in spawn attributes in the caller's object; the signal set and the group take effect only
 * through the two flags set last.
 */
#include "capture/child_spawn.h"

#if !defined(_WIN32)
#include <signal.h>

void InitChildSpawnAttributes(posix_spawnattr_t* attributes) {
    posix_spawnattr_init(attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(attributes, &defaults);
    // Group 0 makes the child lead a new group numbered by its own pid.
    posix_spawnattr_setpgroup(attributes, 0);
    posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}
#endif
