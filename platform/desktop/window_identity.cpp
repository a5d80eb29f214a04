/*
 * Wraps the icon's compiled-in pixels in a temporary SDL surface and hands it to the window.
 */
#include "platform/desktop/window_identity.h"

#include <SDL.h>

namespace {

constexpr int kIconSize = 32;

const unsigned char kIconPixels[] = {
#include "platform/desktop/window_icon_pixels.inc"
};

// 32 * 32 * 4 = 4096 bytes: a shorter table would let SDL read past its end.
static_assert(sizeof kIconPixels == kIconSize * kIconSize * 4, "32x32 RGBA");

}  // namespace

void SetWindowIcon(SDL_Window* window) {
    if (window == nullptr) return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kIconPixels), kIconSize,
                                                           kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    // Failure is silent: the window just goes without this icon.
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
