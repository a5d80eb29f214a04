#include <windows.h>

#include <SDL.h>
#include <SDL_main.h>

#include "platform/desktop/window_identity.h"

namespace {

// The intro's own window class: SDL makes its windows in the class registered
// here (its video driver only counts a registration made before it starts).
constexpr const char* kWindowClassName = "PravoXClassName";

}  // namespace

void NameWindowsForTheDesktop() {
    SDL_RegisterApp(kWindowClassName, CS_VREDRAW | CS_HREDRAW | CS_OWNDC, GetModuleHandleW(nullptr));
}
