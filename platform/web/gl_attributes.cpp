#include "platform/sdl/gl_attributes.h"

#include <SDL.h>

// The browser's context is WebGL, that is OpenGL ES 2.0, which Emscripten's
// fixed-function emulation draws the show through; the rest of the request
// is the desktop's.
int RequestGlAttributes(int32_t colourBits) {
    int failed = 0;
    failed |= SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    failed |= SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, colourBits & 0xFF);
    failed |= SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    return failed == 0 ? 1 : 0;
}
