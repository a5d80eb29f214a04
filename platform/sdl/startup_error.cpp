/*
 * Turns a start-up code into its fixed text and into one line on standard error with the cause and
 * some advice. A failing step may store its cause with SetDisplayErrorCause before
 * PrintStartupError runs; the stored text stays until the next call replaces it.
 */
#include "platform/startup_error.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct StartupErrorEntry {
    int code;
    const char* text;  // the box's text, exactly as it has always read
    const char* help;  // what the user can do about it
};

constexpr const char* kGlHelp = "check that Mesa's OpenGL drivers (libgl1-mesa-dri) are installed";

constexpr StartupErrorEntry kStartupErrors[] = {
    {kErrorVideoInit, "Couldn't register window class",
     "to record the show without a display use --capture DIR or --video FILE"},
    {kErrorCreateWindow, "Couldn't create window", "try --windowed, or another --display"},
    {kErrorGlLibrary, "Couldn't get device context", kGlHelp},
    {kErrorGlAttributes, "Couldn't choose pixel format", kGlHelp},
    {kErrorGlWindow, "Couldn't set pixel format", kGlHelp},
    {kErrorGlAttributeQuery, "Couldn't describe pixel format", kGlHelp},
    {kErrorPalette, "Couldn't set new palette", "set the display to 16 bits or more"},
    {kErrorCreateGlContext, "Couldn't create rendering context", kGlHelp},
    {kErrorMakeGlContextCurrent, "Couldn't make current rendering context", kGlHelp},
    {kErrorSetDisplayMode, "Couldn't change display settings",
     "start without --mode-switch to scale the show to the desktop"},
    {kErrorNoDisplayMode, "Couldn't set unsupported mode",
     "start without --mode-switch to scale the show to the desktop"},
};

struct StartupErrorState {
    char cause[256];
};

StartupErrorState startupError = {};

const StartupErrorEntry* FindEntry(int code) {
    for (const StartupErrorEntry& entry : kStartupErrors) {
        if (entry.code == code) return &entry;
    }
    // A code without an entry gives null, which DisplayErrorText passes on and PrintStartupError
    // answers by printing nothing.
    return nullptr;
}

}  // namespace

const char* DisplayErrorText(int code) {
    const StartupErrorEntry* entry = FindEntry(code);
    return entry != nullptr ? entry->text : nullptr;
}

void SetDisplayErrorCause(const char* cause) {
    // A null cause is stored as an empty one, which makes PrintStartupError ask SDL instead. Text
    // beyond 255 characters is cut off.
    SDL_strlcpy(startupError.cause, cause != nullptr ? cause : "", sizeof startupError.cause);
}

void PrintStartupError(int code) {
    const StartupErrorEntry* entry = FindEntry(code);
    if (entry == nullptr) return;
    const char* cause = startupError.cause;
    char fallback[300];
    // SDL's error is read only now, at printing, so a step that stores no cause relies on no later
    // SDL call replacing the message. An empty message becomes "no reason given", so the line has
    // a cause either way.
    if (cause[0] == '\0') {
        const char* sdl = SDL_GetError();
        std::snprintf(fallback, sizeof fallback, "%s", sdl != nullptr && sdl[0] != '\0' ? sdl : "no reason given");
        cause = fallback;
    }
    std::fprintf(stderr, "quenmar-intro: %s: %s; %s\n", entry->text, cause, entry->help);
}
