/*
 * Asks SDL for a double-buffered OpenGL 1.1 compatibility context; it must run before the window
 * is created.
 */
#include "platform/sdl/gl_attributes.h"

#include <SDL.h>

int RequestGlAttributes(int32_t colourBits) {
    int failed = 0;
    failed |= SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    failed |= SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, colourBits & 0xFF);  // the request's one-byte field
    failed |= SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    // SDL answers 0 or a negative code, so a single refusal makes this 0.
    return failed == 0 ? 1 : 0;
}
