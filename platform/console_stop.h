// The live show started from a console: Ctrl-C, Ctrl-Break and a closed console
// end it as the close box does (the close sequence, then exit 0), as SIGINT and
// SIGTERM do on Linux, where SDL turns them into SDL_QUIT itself.
#pragma once

// Once the display is open: from then on a stop from the console posts SDL_QUIT.
void CatchConsoleStops();

// Before SDL_Quit: a stop then arriving finds no event queue to post to.
void ReleaseConsoleStops();
