// The program's one display: display mode (fullscreen only), window, OpenGL
// pixel format and context. OpenDisplay builds them in a fixed order and stops
// at the first failing step with that step's code; CloseDisplay releases
// whatever exists, in reverse order.
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

// Error codes of OpenDisplay's steps.
enum DisplayError : int {
    kErrorRegisterClass = 255,
    kErrorCreateWindow = 256,
    kErrorDeviceContext = 257,
    kErrorChoosePixelFormat = 258,
    kErrorSetPixelFormat = 259,
    kErrorDescribePixelFormat = 260,
    kErrorPalette = 261,
    kErrorCreateContext = 262,
    kErrorMakeCurrent = 263,
    kErrorChangeDisplayMode = 264,
    kErrorUnsupportedMode = 265,
};

// The text of a code from 255 to 265; null for any other value.
const char* DisplayErrorText(int code);

// The window procedure: handles one event of the display window.
using WindowProcedure = void (*)(const SDL_Event& event);

// 0 on success, else the code of the failing step (255 to 265).
int OpenDisplay(WindowProcedure windowProc, const char* title, int32_t width, int32_t height,
                int32_t colourBits, int32_t fullscreen);
void CloseDisplay();

// The message box titled "Error" with the code's text; returns when it is closed.
void ShowStartupError(int code);

// OpenDisplay's steps: 1 on success, else the step's code.
void ResetDisplayState();
int CheckDisplayMode();
int ChangeDisplayMode();
int CreateDisplayWindow(const char* title);
int CreateRenderingContext();

SDL_Window* DisplayWindow();
void* DisplayContext();
WindowProcedure DisplayWindowProcedure();
int DisplayPaletteEntryCount();  // 0: the pixel format needs no palette
int IsDisplayActive();
void SetDisplayActive(int active);
