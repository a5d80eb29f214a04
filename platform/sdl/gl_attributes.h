// The one GL attribute request of every window the intro draws with: the
// live display's, the capture's and the tests'.
#pragma once

#include <cstdint>

// Double-buffered RGBA of colourBits bits with a 16-bit depth buffer, an
// OpenGL 1.1 compatibility context. SDL binds these when it creates the next
// window, so the request comes just before SDL_CreateWindow. 1 when SDL took
// every attribute, else 0.
int RequestGlAttributes(int32_t colourBits);
