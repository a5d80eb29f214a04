// The program's one display on SDL2: video subsystem, window, GL context and
// the 640x480 picture the show is drawn into. OpenDisplay builds them in a
// fixed order and stops at the first failing step with that step's code
// (platform/startup_error.h); CloseDisplay releases whatever exists, in
// reverse order.
#pragma once

#include <cstdint>

#include "platform/display_options.h"
#include "platform/startup_error.h"

struct SDL_Window;
union SDL_Event;

// The window procedure: handles one event of the display window.
using WindowProcedure = void (*)(const SDL_Event& event);

// How the next OpenDisplay shows the picture; kDefaultDisplayOptions until set.
void ChooseDisplayOptions(const DisplayOptions& options);

// 0 on success, else the code of the failing step (255 to 265). fullscreen 0
// always opens a window; nonzero opens the chosen kind of fullscreen.
int OpenDisplay(WindowProcedure windowProc, const char* title, int32_t width, int32_t height,
                int32_t colourBits, int32_t fullscreen);
void CloseDisplay();

// The message box titled "Error" with the code's text; returns when it is closed,
// or when SIGINT or SIGTERM arrives while it is up (the box is then taken down).
void ShowStartupError(int code);

// OpenDisplay's steps: 1 on success, else the step's code.
void ResetDisplayState();
int CheckDisplayMode();
int ChangeDisplayMode();
int CreateDisplayWindow(const char* title);
int CreateRenderingContext();

// Between the fullscreen the display opened with (desktop or mode switch) and
// a window, while the show runs (Alt+Enter).
void ToggleDisplayFullscreen();

SDL_Window* DisplayWindow();
void* DisplayGlContext();
WindowProcedure DisplayWindowProcedure();
int DisplayPaletteEntryCount();  // 0: the pixel format needs no palette
int IsDisplayActive();
void SetDisplayActive(int active);

// The picture scaled into the window, the buffer swap and the frame pacing.
void PresentDisplay();
