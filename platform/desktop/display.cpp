// The display on SDL2. Each step of OpenDisplay maps onto the SDL call that does
// its job: bringing up the video subsystem stands for registering the window
// class, SDL's mode list for the mode enumeration, the GL attribute request for
// the pixel format, SDL's GL context for the rendering context.
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/window_identity.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "platform/sdl/gl_attributes.h"
#include "platform/sdl/present.h"
#include "platform/sdl/show_picture.h"

namespace {

struct DisplayState {
    SDL_Window* window;
    int glLibraryLoaded;
    SDL_GLContext glContext;
    PaletteEntry* palette;
    int paletteEntries;
    int32_t width;
    int32_t height;
    int32_t colourBits;
    int32_t fullscreen;
    WindowProcedure windowProc;
    int x;  // the window's place in windowed mode: the system's choice
    int y;
    int active;
    int glAttributesTaken;  // the GL attributes SDL binds at window creation were accepted
    int modeSwitched;       // fullscreen over a switched display mode
    SDL_DisplayMode mode;   // the mode the mode-switched window covers
    DisplayOptions options;
    int optionsChosen;
    int windowedWidth;  // the window's size when Alt+Enter next leaves fullscreen
    int windowedHeight;
};

DisplayState display = {};

// Set the first time the video subsystem is brought up, and never reset: the
// "window class" is registered at most once per process.
int videoRegistered = 0;

bool HasDisplayServer() {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// SDL falls back on its offscreen or dummy driver when no display server
// answers. Their windows are seen by nobody: without a display the intro stops
// here, as it does where no window class can be had, unless SDL_VIDEODRIVER
// asks for such a driver by name (the headless tests and benchmarks do).
bool UnseenVideoDriver() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// libwayland prints "XDG_RUNTIME_DIR is invalid or not set" to standard
// error when asked to connect without that folder, where no compositor can be
// reached anyway (unless WAYLAND_DISPLAY names a socket by its full path):
// then SDL is asked to try its other drivers only, in its own order, unless
// SDL_VIDEODRIVER chooses.
void LeaveOutUnreachableWayland() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((asked != nullptr && asked[0] != '\0') || (runtime != nullptr && runtime[0] != '\0') ||
        (wayland != nullptr && wayland[0] == '/')) {
        return;
    }
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver == nullptr || SDL_strcasecmp(driver, "wayland") == 0) continue;
        others.append(others.empty() ? "" : ",").append(driver);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

void NoteNoDisplay(const char* why) {
    char cause[256];
    if (!HasDisplayServer()) {
        std::snprintf(cause, sizeof cause, "no display could be opened (DISPLAY is not set)");
    } else {
        const char* name = SDL_getenv("WAYLAND_DISPLAY");
        if (name == nullptr || name[0] == '\0') name = SDL_getenv("DISPLAY");
        std::snprintf(cause, sizeof cause, "no display could be opened (%s: %s)", name, why);
    }
    SetDisplayErrorCause(cause);
}

int RegisterVideo() {
    if (videoRegistered) return 1;
    videoRegistered = 1;
    NameWindowsForTheDesktop();
    LeaveOutUnreachableWayland();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        NoteNoDisplay(SDL_GetError());
        return kErrorVideoInit;
    }
    if (UnseenVideoDriver()) {
        NoteNoDisplay("only SDL's offscreen driver answered");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return kErrorVideoInit;
    }
    return 1;
}

int VideoUp() {
    if (RegisterVideo() != 1) return 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        NoteNoDisplay("the video subsystem did not start");
        return 0;
    }
    return 1;
}

// 1 when the chosen monitor exists; else the cause is noted.
int DisplayIndexExists() {
    const int count = SDL_GetNumVideoDisplays();
    if (display.options.displayIndex < count) return 1;
    char cause[160];
    std::snprintf(cause, sizeof cause, "there is no display %d (this desktop has %d, counted from 0)",
                  static_cast<int>(display.options.displayIndex), count);
    SetDisplayErrorCause(cause);
    return 0;
}

int RefreshRate() {
    SDL_DisplayMode mode = {};
    const int index = display.window != nullptr ? SDL_GetWindowDisplayIndex(display.window) : 0;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0) return 0;
    return mode.refresh_rate;
}

}  // namespace

void ChooseDisplayOptions(const DisplayOptions& options) {
    display.options = options;
    display.optionsChosen = 1;
}

void ResetDisplayState() {
    display.window = nullptr;
    display.glLibraryLoaded = 0;
    display.glContext = nullptr;
    display.palette = nullptr;
    display.paletteEntries = 0;
    display.width = 0;
    display.height = 0;
    display.colourBits = 0;
    display.x = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    display.y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    display.active = 0;
    display.glAttributesTaken = 0;
    display.modeSwitched = 0;
    display.mode = {};
    SetDisplayErrorCause(nullptr);
}

int OpenDisplay(WindowProcedure windowProc, const char* title, int32_t width, int32_t height,
                int32_t colourBits, int32_t fullscreen) {
    ResetDisplayState();
    if (!display.optionsChosen) display.options = kDefaultDisplayOptions;
    display.width = width;
    display.height = height;
    display.colourBits = colourBits;
    display.windowProc = windowProc;
    display.fullscreen = fullscreen;
    display.modeSwitched = fullscreen && display.options.kind == WindowKind::kModeSwitch;

    if (display.modeSwitched) {
        int result = CheckDisplayMode();
        if (result != 1) return result;
        result = ChangeDisplayMode();
        if (result != 1) return result;
    }
    int result = CreateDisplayWindow(title);
    if (result != 1) return result;
    result = CreateRenderingContext();
    if (result != 1) return result;
    display.active = 1;
    return 0;
}

// The first mode of exactly width x height whose depth is at least colourBits.
// Today's displays rarely offer 16-bit modes, so an exact depth match would stop
// the intro almost everywhere; the GL context still asks for colourBits.
int CheckDisplayMode() {
    // Listing the modes needs the video subsystem, which for a mode switch is
    // therefore brought up here, before the window.
    if (!VideoUp()) return kErrorVideoInit;
    const int count = SDL_GetNumDisplayModes(display.options.displayIndex);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode = {};
        if (SDL_GetDisplayMode(display.options.displayIndex, i, &mode) != 0) break;
        if (mode.w == display.width && mode.h == display.height &&
            static_cast<int>(SDL_BITSPERPIXEL(mode.format)) >= display.colourBits) {
            display.mode = mode;
            return 1;
        }
    }
    char cause[160];
    std::snprintf(cause, sizeof cause, "display %d has no %dx%d mode of %d bits or more",
                  static_cast<int>(display.options.displayIndex), static_cast<int>(display.width),
                  static_cast<int>(display.height), static_cast<int>(display.colourBits));
    SetDisplayErrorCause(cause);
    return kErrorNoDisplayMode;
}

// SDL switches the mode when the fullscreen window covering it is shown; here
// the mode is settled with SDL and the cursor hidden for as long as it holds.
int ChangeDisplayMode() {
    SDL_DisplayMode wanted = display.mode;
    wanted.refresh_rate = 0;  // left to the system
    SDL_DisplayMode closest = {};
    if (SDL_GetClosestDisplayMode(display.options.displayIndex, &wanted, &closest) == nullptr ||
        closest.w != display.width || closest.h != display.height) {
        SetDisplayErrorCause("SDL found no mode to switch to");
        return kErrorSetDisplayMode;
    }
    display.mode = closest;
    ShowCursorCounted(false);
    return 1;
}

int CreateDisplayWindow(const char* title) {
    if (!VideoUp()) return kErrorVideoInit;
    if (!DisplayIndexExists()) return kErrorCreateWindow;
    display.glAttributesTaken = RequestGlAttributes(display.colourBits);

    const int monitor = display.options.displayIndex;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = display.x == static_cast<int>(SDL_WINDOWPOS_UNDEFINED)
                ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor)) : display.x;
    int y = display.y == static_cast<int>(SDL_WINDOWPOS_UNDEFINED) ? x : display.y;
    int width = display.options.windowWidth;
    int height = display.options.windowHeight;
    if (display.modeSwitched) {
        // The original's fullscreen: borderless and topmost over the switched mode.
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALWAYS_ON_TOP;
        SDL_Rect bounds = {};
        SDL_GetDisplayBounds(monitor, &bounds);
        x = bounds.x;
        y = bounds.y;
        width = display.width;
        height = display.height;
    } else {
        // Captioned and resizable; the picture follows the size. Desktop
        // fullscreen covers the monitor and keeps this size for Alt+Enter.
        flags |= SDL_WINDOW_RESIZABLE;
        if (display.fullscreen) {
            // Made at the monitor's size and place: with no window manager to
            // honour the fullscreen state, that is what covers the monitor.
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_Rect bounds = {};
            SDL_GetDisplayBounds(monitor, &bounds);
            x = bounds.x;
            y = bounds.y;
            width = bounds.w;
            height = bounds.h;
        }
    }
    display.window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (display.window == nullptr) return kErrorCreateWindow;
    if (display.modeSwitched) SDL_SetWindowDisplayMode(display.window, &display.mode);
    display.windowedWidth = display.modeSwitched ? display.width : display.options.windowWidth;
    display.windowedHeight = display.modeSwitched ? display.height : display.options.windowHeight;
    SetWindowIcon(display.window);
    return 1;
}

int CreateRenderingContext() {
    if (SDL_GL_LoadLibrary(nullptr) != 0) return kErrorGlLibrary;
    display.glLibraryLoaded = 1;
    if (!display.glAttributesTaken) return kErrorGlAttributes;
    if ((SDL_GetWindowFlags(display.window) & SDL_WINDOW_OPENGL) == 0) return kErrorGlWindow;

    display.glContext = SDL_GL_CreateContext(display.window);
    if (display.glContext == nullptr) return kErrorCreateGlContext;
    if (SDL_GL_MakeCurrent(display.window, display.glContext) != 0) return kErrorMakeGlContextCurrent;

    // What the driver actually gave; a palette-indexed format would need a palette.
    PixelFormatDescription described = {};
    int bufferBits = 0, red = 0, green = 0, blue = 0;
    if (SDL_GL_GetAttribute(SDL_GL_BUFFER_SIZE, &bufferBits) != 0 || SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red) != 0 ||
        SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green) != 0 || SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue) != 0) {
        return kErrorGlAttributeQuery;
    }
    if (bufferBits > 0 && bufferBits <= 8) {
        described.colourBits = static_cast<uint8_t>(bufferBits);
        described.redBits = static_cast<uint8_t>(red);
        described.greenBits = static_cast<uint8_t>(green);
        described.greenShift = static_cast<uint8_t>(red);
        described.blueBits = static_cast<uint8_t>(blue);
        described.blueShift = static_cast<uint8_t>(red + green);
        display.palette = BuildPalette(&described, &display.paletteEntries);
        if (display.palette == nullptr) return kErrorPalette;
    }
    // The show's picture belongs to the context: without it there is nothing to draw into.
    if (OpenShowPicture(display.width, display.height) != 0) return kErrorCreateGlContext;

    SDL_ShowWindow(display.window);
    SDL_RaiseWindow(display.window);
    SDL_SetWindowInputFocus(display.window);
    StartPresenting(display.options.scaling, display.options.vsync, RefreshRate());
    return 1;
}

void CloseDisplay() {
    if (display.glContext != nullptr) {
        SDL_GL_MakeCurrent(display.window, display.glContext);
        StopPresenting();
        CloseShowPicture();
        SDL_GL_MakeCurrent(display.window, nullptr);
        SDL_GL_DeleteContext(display.glContext);
        display.glContext = nullptr;
    }
    if (display.palette != nullptr) {
        std::free(display.palette);
        display.palette = nullptr;
        display.paletteEntries = 0;
    }
    if (display.glLibraryLoaded) {
        SDL_GL_UnloadLibrary();
        display.glLibraryLoaded = 0;
    }
    if (display.modeSwitched) {
        // Back to the desktop's own mode, whether or not it was changed.
        if (display.window != nullptr) SDL_SetWindowFullscreen(display.window, 0);
        ShowCursorCounted(true);
        display.modeSwitched = 0;
    }
    if (display.window != nullptr) {
        // Destroying the focused window deactivates it. SDL reports nothing for a
        // window that no longer exists, so the window procedure hears of it here.
        if ((SDL_GetWindowFlags(display.window) & SDL_WINDOW_INPUT_FOCUS) != 0 && display.windowProc != nullptr) {
            display.windowProc({PlatformEventKind::kFocusLost, 0});
        }
        SDL_DestroyWindow(display.window);
        display.window = nullptr;
    }
}

void ToggleDisplayFullscreen() {
    if (display.window == nullptr) return;
    const Uint32 fullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
    if ((SDL_GetWindowFlags(display.window) & fullscreenFlags) != 0) {
        SDL_SetWindowFullscreen(display.window, 0);
        SDL_SetWindowBordered(display.window, SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(display.window, SDL_FALSE);
        SDL_SetWindowSize(display.window, display.windowedWidth, display.windowedHeight);
        const int monitor = SDL_GetWindowDisplayIndex(display.window);
        const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(monitor < 0 ? 0 : monitor));
        SDL_SetWindowPosition(display.window, centred, centred);
        return;
    }
    SDL_GetWindowSize(display.window, &display.windowedWidth, &display.windowedHeight);
    if (display.modeSwitched) {
        SDL_SetWindowBordered(display.window, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(display.window, SDL_TRUE);
        SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN);
    } else {
        // Over the monitor first, as at start-up: where no window manager
        // honours the fullscreen state, that is what covers it.
        SDL_Rect bounds = {};
        const int monitor = SDL_GetWindowDisplayIndex(display.window);
        SDL_GetDisplayBounds(monitor < 0 ? 0 : monitor, &bounds);
        SDL_SetWindowPosition(display.window, bounds.x, bounds.y);
        SDL_SetWindowSize(display.window, bounds.w, bounds.h);
        SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

void PresentDisplay() { PresentPicture(display.window); }

int DisplayWindowOpen() { return display.window != nullptr ? 1 : 0; }
void* DisplayGlContext() { return display.glContext; }
int DisplayPaletteEntryCount() { return display.paletteEntries; }
int IsDisplayActive() { return display.active; }
void SetDisplayActive(int active) { display.active = active; }

void ClosePlatform() { SDL_Quit(); }
