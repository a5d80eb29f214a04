// The start-up codes 255 to 265 of OpenDisplay, their fixed texts, and the
// line on standard error that adds the cause and what the user can do.
#pragma once

// One code per step of OpenDisplay, named for the SDL call that fails.
enum DisplayError : int {
    kErrorVideoInit = 255,           // SDL's video subsystem (no display server)
    kErrorCreateWindow = 256,        // SDL_CreateWindow
    kErrorGlLibrary = 257,           // SDL_GL_LoadLibrary
    kErrorGlAttributes = 258,        // SDL_GL_SetAttribute
    kErrorGlWindow = 259,            // the window came without GL support
    kErrorGlAttributeQuery = 260,    // SDL_GL_GetAttribute of the context made
    kErrorPalette = 261,             // an indexed format's palette
    kErrorCreateGlContext = 262,     // SDL_GL_CreateContext, and the show's picture in it
    kErrorMakeGlContextCurrent = 263,// SDL_GL_MakeCurrent
    kErrorSetDisplayMode = 264,      // SDL_GetClosestDisplayMode found no 640x480 mode to switch to
    kErrorNoDisplayMode = 265,       // no 640x480 mode of enough bits in SDL's mode list
};

// The code's fixed text (the message box's); null for a value outside 255 to 265.
const char* DisplayErrorText(int code);

// Notes why the step failed, for the line on standard error; copied.
void SetDisplayErrorCause(const char* cause);

// "quenmar-intro: <text>: <cause>; <what to do>" on standard error.
void PrintStartupError(int code);
