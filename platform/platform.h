// What a backend of the platform provides, and all the rest of the program
// may ask of it. Each build takes the folders of its backends, and a file's
// folder alone decides whether it is built:
//   Linux     sdl/ desktop/ posix/
//   Windows   sdl/ desktop/ win32/
//   the page  sdl/ web/
// sdl/ is what SDL does alike in all three (the event queue, the cursor, the
// audio device); desktop/ the window, its GL context, the scaled present and
// the offscreen target; web/ the page's canvas; posix/ and win32/ the
// system's own calls. The files beside this one are portable.
#pragma once

#include <cstdint>

#include "platform/display_options.h"
#include "platform/startup_error.h"

// ---------------------------------------------------------------------------
// Events, as the intro's own small record. Each backend turns what its
// platform reports into one of these.

enum class PlatformEventKind {
    kNothing,           // an event the intro does nothing with
    kCloseRequest,      // the close box, the system's quit, or a posted close request
    kFocusLost,         // the window lost the focus; on the page, the tab was hidden
    kFocusGained,
    kToggleFullscreen,  // Alt+Enter on the desktop; F or a double click on the page
    kEndKey,            // Esc or F12
    kOtherMessage,      // any other platform message: the inactive wait then wakes sooner
    kQuit,              // the close sequence's last step: the loop ends with `code`
};

struct PlatformEvent {
    PlatformEventKind kind;
    int code;  // kQuit's exit code
};

// 1 with the next event taken from the queue, 0 when none was waiting.
int PollPlatformEvent(PlatformEvent* event);
// Sleeps until an event arrives (it stays queued) or timeoutMs passes; -1 waits for as long as it takes.
void WaitForPlatformEvent(int timeoutMs);
// Every platform message wakes the wait too, as kOtherMessage.
void ListenToPlatformMessages();
void PostCloseRequest();
void PostQuit(int code);

// ---------------------------------------------------------------------------
// The display: the window (or the page's canvas), its GL context and the
// 640x480 picture the show is drawn into. OpenDisplay builds them in a fixed
// order and stops at the first failing step with that step's code (255 to
// 265, platform/startup_error.h); CloseDisplay releases whatever exists, in
// reverse order.

// Hears the events the display reports itself (the focus a closing window takes along).
using WindowProcedure = void (*)(const PlatformEvent& event);

// How the next OpenDisplay shows the picture; kDefaultDisplayOptions until set.
void ChooseDisplayOptions(const DisplayOptions& options);
// 0 on success, else the code of the failing step. fullscreen 0 always opens
// a window; nonzero opens the chosen kind of fullscreen.
int OpenDisplay(WindowProcedure windowProc, const char* title, int32_t width, int32_t height,
                int32_t colourBits, int32_t fullscreen);
void CloseDisplay();

// OpenDisplay's steps: 1 on success, else the step's code.
void ResetDisplayState();
int CheckDisplayMode();
int ChangeDisplayMode();
int CreateDisplayWindow(const char* title);
int CreateRenderingContext();

// Between the fullscreen the display opened with and a window, while the show runs.
void ToggleDisplayFullscreen();
// The picture scaled into the window, the buffer swap and the frame pacing.
void PresentDisplay();

int DisplayWindowOpen();
void* DisplayGlContext();
int DisplayPaletteEntryCount();  // 0: the pixel format needs no palette
int IsDisplayActive();
void SetDisplayActive(int active);
// Counted like the system's cursor display count: shown while the count is 0 or more.
void ShowCursorCounted(bool show);

// Ends what the platform's library brought up, the display's and audio's subsystems.
void ClosePlatform();

// ---------------------------------------------------------------------------
// The start-up error box.

// The message box titled "Error" with the code's text; returns when it is closed,
// or when SIGINT or SIGTERM arrives while it is up (the box is then taken down).
void ShowStartupError(int code);

// ---------------------------------------------------------------------------
// The audio device: 44,100 Hz, 16-bit signed stereo in the machine's order.

// Fills `bytes` bytes of the device's buffer; runs on the audio thread.
using AudioFill = void (*)(uint8_t* buffer, int bytes);

// 0 with the device open and playing, asking `fill` for every buffer; 1 when
// none could be opened (AudioDeviceError says why).
int OpenAudioDevice(AudioFill fill);
// While locked, `fill` is not running and does not start.
void LockAudioDevice();
void UnlockAudioDevice();
void CloseAudioDevice();
const char* AudioDeviceError();

// ---------------------------------------------------------------------------
// The offscreen target, where the capture and the tests draw: a GL context on
// a window that is never shown, and the show's picture of the wanted size,
// drawn into and read back from. Needs no display: with no X11 or Wayland
// display in sight (and no video driver chosen by the user) SDL's offscreen
// driver over EGL is used.

// 0 with the context current and the picture bound for drawing and reading;
// 1 with the reason on standard error, and nothing left open.
int OpenOffscreenTarget(int32_t width, int32_t height);
// As OpenOffscreenTarget, but the frames read back are frameWidth x
// frameHeight: the picture scaled into them as the desktop's sharp scaling
// shows it on a screen of that size, 4:3 kept, black around. A frame of the
// picture's own size is the picture itself.
int OpenScaledOffscreenTarget(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight);
// 1 while a target is open.
int OffscreenTargetOpen();
// Makes the target's context current again (after another context was). 0 on success.
int UseOffscreenTarget();
// The frame last drawn, as frame width x height x 4 bytes (red, green, blue
// and an alpha that carries nothing), bottom row first: the framebuffer's own
// layout. The picture is bound for drawing again afterwards.
void ReadOffscreenFrame(uint8_t* pixels);
// Releases the picture, the context and the window. The video subsystem
// stays up for the next capture.
void CloseOffscreenTarget();

// ---------------------------------------------------------------------------
// The operating system's part the capture needs.
