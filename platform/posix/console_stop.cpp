#include "platform/platform.h"

// SDL's own SIGINT and SIGTERM handlers post SDL_QUIT here: nothing to add.
void CatchConsoleStops() {}

void ReleaseConsoleStops() {}
