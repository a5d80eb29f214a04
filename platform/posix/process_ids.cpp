/*
 * Reports process ids; the parent's changes if the parent ends first.
 */
#include "platform/platform.h"

#include <unistd.h>

unsigned long OwnProcessId() { return static_cast<unsigned long>(getpid()); }

unsigned long ParentProcessId() { return static_cast<unsigned long>(getppid()); }
