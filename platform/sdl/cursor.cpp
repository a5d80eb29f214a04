/*
 * Counts shows against hides, even before SDL's video starts; the cursor is visible from 0
 * upwards.
 */
#include "platform/platform.h"

#include <SDL.h>

namespace {

struct CursorState {
    int displayCount;
};

CursorState cursor = {};

}  // namespace

void ShowCursorCounted(bool show) {
    cursor.displayCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(cursor.displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}
