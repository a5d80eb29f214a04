// The display on SDL2. Each step of OpenDisplay maps onto the SDL call that does
// its job: bringing up the video subsystem stands for registering the window
// class, SDL's mode list for the mode enumeration, the GL attribute request for
// the pixel format, SDL's GL context for the rendering context.
#include "app/display.h"

#include <SDL.h>

#include <cstdlib>

#include "app/cursor.h"
#include "app/palette.h"

namespace {

constexpr int kDefaultPosition = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);

struct DisplayState {
    SDL_Window* window;
    void* glDriver;  // the window's way to the GL driver, the device context's role
    SDL_GLContext renderingContext;
    PaletteEntry* palette;
    int paletteEntries;
    int32_t width;
    int32_t height;
    int32_t colourBits;
    int32_t fullscreen;
    WindowProcedure windowProc;
    int x;
    int y;
    int active;
    int pixelFormatRequested;  // the GL attributes SDL binds at window creation were accepted
    SDL_DisplayMode mode;      // the mode the fullscreen window covers
};

DisplayState display = {};

// Set the first time the video subsystem is brought up, and never reset: the
// "window class" is registered at most once per process.
int videoRegistered = 0;

constexpr const char* kErrorTexts[] = {
    "Couldn't register window class",          // 255
    "Couldn't create window",                  // 256
    "Couldn't get device context",             // 257
    "Couldn't choose pixel format",            // 258
    "Couldn't set pixel format",               // 259
    "Couldn't describe pixel format",          // 260
    "Couldn't set new palette",                // 261
    "Couldn't create rendering context",       // 262
    "Couldn't make current rendering context", // 263
    "Couldn't change display settings",        // 264
    "Couldn't set unsupported mode",           // 265
};

// SDL falls back on its offscreen or dummy driver when no display server
// answers. Their windows are seen by nobody: without a display the intro stops
// here, as it does where no window class can be had, unless SDL_VIDEODRIVER
// asks for such a driver by name (the headless tests do).
bool UnseenVideoDriver() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

int RegisterVideo() {
    if (videoRegistered) return 1;
    videoRegistered = 1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return kErrorRegisterClass;
    if (UnseenVideoDriver()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return kErrorRegisterClass;
    }
    return 1;
}

// Double-buffered RGBA of colourBits colour bits with a 16-bit depth buffer.
// SDL binds the pixel format when it creates the window, so the request is made
// just before that.
int RequestPixelFormat() {
    int failed = 0;
    failed |= SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    failed |= SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, display.colourBits & 0xFF);
    failed |= SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    failed |= SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    return failed == 0 ? 1 : 0;
}

}  // namespace

const char* DisplayErrorText(int code) {
    if (code < kErrorRegisterClass || code > kErrorUnsupportedMode) return nullptr;
    return kErrorTexts[code - kErrorRegisterClass];
}

void ResetDisplayState() {
    display.window = nullptr;
    display.glDriver = nullptr;
    display.renderingContext = nullptr;
    display.palette = nullptr;
    display.paletteEntries = 0;
    display.width = 0;
    display.height = 0;
    display.colourBits = 0;
    display.x = kDefaultPosition;
    display.y = kDefaultPosition;
    display.active = 0;
    display.pixelFormatRequested = 0;
    display.mode = {};
}

int OpenDisplay(WindowProcedure windowProc, const char* title, int32_t width, int32_t height,
                int32_t colourBits, int32_t fullscreen) {
    ResetDisplayState();
    display.width = width;
    display.height = height;
    display.colourBits = colourBits;
    display.windowProc = windowProc;
    display.fullscreen = fullscreen;

    if (fullscreen) {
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
    // Listing the modes needs the video subsystem, which in fullscreen mode is
    // therefore brought up here, before the window.
    if (RegisterVideo() != 1 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return kErrorRegisterClass;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode = {};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        if (mode.w == display.width && mode.h == display.height &&
            static_cast<int>(SDL_BITSPERPIXEL(mode.format)) >= display.colourBits) {
            display.mode = mode;
            return 1;
        }
    }
    return kErrorUnsupportedMode;
}

// SDL switches the mode when the fullscreen window covering it is shown; here
// the mode is settled with SDL and the cursor hidden for as long as it holds.
int ChangeDisplayMode() {
    SDL_DisplayMode wanted = display.mode;
    wanted.refresh_rate = 0;  // left to the system
    SDL_DisplayMode closest = {};
    if (SDL_GetClosestDisplayMode(0, &wanted, &closest) == nullptr || closest.w != display.width ||
        closest.h != display.height) {
        return kErrorChangeDisplayMode;
    }
    display.mode = closest;
    ShowCursorCounted(false);
    return 1;
}

int CreateDisplayWindow(const char* title) {
    if (RegisterVideo() != 1 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return kErrorRegisterClass;
    display.pixelFormatRequested = RequestPixelFormat();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = display.x;
    int y = display.y;
    if (display.fullscreen) {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALWAYS_ON_TOP;
        x = 0;
        y = 0;
    }
    // Windowed: captioned, with a close box, not resizable, at the system's default place.
    display.window = SDL_CreateWindow(title, x, y, display.width, display.height, flags);
    if (display.window == nullptr) return kErrorCreateWindow;
    if (display.fullscreen) SDL_SetWindowDisplayMode(display.window, &display.mode);
    return 1;
}

int CreateRenderingContext() {
    if (SDL_GL_LoadLibrary(nullptr) != 0) return kErrorDeviceContext;
    display.glDriver = display.window;
    if (!display.pixelFormatRequested) return kErrorChoosePixelFormat;
    if ((SDL_GetWindowFlags(display.window) & SDL_WINDOW_OPENGL) == 0) return kErrorSetPixelFormat;

    display.renderingContext = SDL_GL_CreateContext(display.window);
    if (display.renderingContext == nullptr) return kErrorCreateContext;
    if (SDL_GL_MakeCurrent(display.window, display.renderingContext) != 0) return kErrorMakeCurrent;

    // What the driver actually gave; a palette-indexed format would need a palette.
    PixelFormatDescription described = {};
    int bufferBits = 0, red = 0, green = 0, blue = 0;
    if (SDL_GL_GetAttribute(SDL_GL_BUFFER_SIZE, &bufferBits) != 0 || SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red) != 0 ||
        SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green) != 0 || SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue) != 0) {
        return kErrorDescribePixelFormat;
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

    SDL_ShowWindow(display.window);
    SDL_RaiseWindow(display.window);
    SDL_SetWindowInputFocus(display.window);
    return 1;
}

void CloseDisplay() {
    if (display.renderingContext != nullptr) {
        SDL_GL_MakeCurrent(display.window, nullptr);
        SDL_GL_DeleteContext(display.renderingContext);
        display.renderingContext = nullptr;
    }
    if (display.palette != nullptr) {
        std::free(display.palette);
        display.palette = nullptr;
        display.paletteEntries = 0;
    }
    if (display.glDriver != nullptr) {
        SDL_GL_UnloadLibrary();
        display.glDriver = nullptr;
    }
    if (display.fullscreen) {
        // Back to the desktop's own mode, whether or not it was changed.
        if (display.window != nullptr) SDL_SetWindowFullscreen(display.window, 0);
        ShowCursorCounted(true);
    }
    if (display.window != nullptr) {
        // Destroying the focused window deactivates it. SDL reports nothing for a
        // window that no longer exists, so the window procedure hears of it here.
        if ((SDL_GetWindowFlags(display.window) & SDL_WINDOW_INPUT_FOCUS) != 0 && display.windowProc != nullptr) {
            SDL_Event lost = {};
            lost.type = SDL_WINDOWEVENT;
            lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            lost.window.windowID = SDL_GetWindowID(display.window);
            display.windowProc(lost);
        }
        SDL_DestroyWindow(display.window);
        display.window = nullptr;
    }
}

void ShowStartupError(int code) {
    const char* text = DisplayErrorText(code);
    if (text == nullptr) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
}

SDL_Window* DisplayWindow() { return display.window; }
void* DisplayContext() { return display.renderingContext; }
WindowProcedure DisplayWindowProcedure() { return display.windowProc; }
int DisplayPaletteEntryCount() { return display.paletteEntries; }
int IsDisplayActive() { return display.active; }
void SetDisplayActive(int active) { display.active = active; }
