/*
 * Does nothing on this platform, so calling it has no effect.
 */
#include "platform/platform.h"

void UseParentConsole() {}
