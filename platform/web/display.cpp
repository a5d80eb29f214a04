// The display in a browser page, on SDL2's Emscripten driver: the window is
// the page's canvas, the rendering context a WebGL one. The steps keep the
// desktop's order and codes; there is no display mode to check or change (the
// page fills the browser window; fullscreen is the browser's own), no palette,
// and no message box: the page's console gets the error's text.
#include "platform/platform.h"

#include <SDL.h>
#include <emscripten.h>

#include "platform/sdl/gl_attributes.h"
#include "platform/sdl/present.h"
#include "platform/sdl/show_picture.h"

namespace {

struct DisplayState {
    SDL_Window* window;
    SDL_GLContext glContext;
    int32_t width;
    int32_t height;
    int32_t colourBits;
    int32_t fullscreen;
    WindowProcedure windowProc;
    int active;
    int glAttributesTaken;
    DisplayOptions options;
    int optionsChosen;
};

DisplayState display = {};

}  // namespace

void ChooseDisplayOptions(const DisplayOptions& options) {
    display.options = options;
    display.optionsChosen = 1;
}

void ResetDisplayState() {
    display.window = nullptr;
    display.glContext = nullptr;
    display.width = 0;
    display.height = 0;
    display.colourBits = 0;
    display.active = 0;
    display.glAttributesTaken = 0;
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
    int result = CreateDisplayWindow(title);
    if (result != 1) return result;
    result = CreateRenderingContext();
    if (result != 1) return result;
    display.active = 1;
    return 0;
}

int CheckDisplayMode() { return 1; }
int ChangeDisplayMode() { return 1; }

int CreateDisplayWindow(const char* title) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetDisplayErrorCause(SDL_GetError());
        return kErrorVideoInit;
    }
    display.glAttributesTaken = RequestGlAttributes(display.colourBits);
    // The canvas's drawing buffer starts at the picture's size; presenting
    // sizes it to the page. Not resizable: SDL would then size it to the
    // browser window itself.
    display.window = SDL_CreateWindow(title, 0, 0, display.width, display.height, SDL_WINDOW_OPENGL);
    return display.window == nullptr ? kErrorCreateWindow : 1;
}

int CreateRenderingContext() {
    if (!display.glAttributesTaken) return kErrorGlAttributes;
    display.glContext = SDL_GL_CreateContext(display.window);
    if (display.glContext == nullptr) return kErrorCreateGlContext;
    if (SDL_GL_MakeCurrent(display.window, display.glContext) != 0) return kErrorMakeGlContextCurrent;
    if (OpenShowPicture(display.width, display.height) != 0) return kErrorCreateGlContext;
    StartPresenting(display.options.scaling, display.options.vsync, 0);
    return 1;
}

void CloseDisplay() {
    if (display.glContext != nullptr) {
        StopPresenting();
        CloseShowPicture();
        SDL_GL_DeleteContext(display.glContext);
        display.glContext = nullptr;
    }
    if (display.window != nullptr) {
        SDL_DestroyWindow(display.window);
        display.window = nullptr;
    }
}

void ShowStartupError(int code) {
    const char* text = DisplayErrorText(code);
    if (text != nullptr) emscripten_log(EM_LOG_ERROR, "Error: %s", text);
}

// The whole page, so that its style keeps fitting the picture with black around.
void ToggleDisplayFullscreen() {
    EM_ASM({
        if (document.fullscreenElement) {
            document.exitFullscreen();
        } else {
            document.documentElement.requestFullscreen().catch(function() {});
        }
    });
}

void PresentDisplay() { PresentPicture(display.window); }

int DisplayWindowOpen() { return display.window != nullptr ? 1 : 0; }
void* DisplayGlContext() { return display.glContext; }
int DisplayPaletteEntryCount() { return 0; }
int IsDisplayActive() { return display.active; }
void SetDisplayActive(int active) { display.active = active; }

void ClosePlatform() { SDL_Quit(); }
