// Where the capture and the tests draw: a GL context on a window that is never
// shown, and the show's picture (platform/show_picture.h) of the wanted size,
// drawn into and read back from. Needs no display: with no X11 or Wayland
// display in sight (and no video driver chosen by the user) SDL's offscreen
// driver over EGL is used.
#pragma once

#include <cstdint>

// 0 with the context current and the picture bound for drawing and reading;
// 1 with the reason on standard error, and nothing left open.
int OpenOffscreenTarget(int32_t width, int32_t height);

// As OpenOffscreenTarget, but the frames read back are frameWidth x
// frameHeight: the picture scaled into them as the desktop's sharp scaling
// shows it on a screen of that size (platform/picture_scaling.h), 4:3 kept,
// black around. A frame of the picture's own size is the picture itself.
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

// The video driver SDL ended up with ("offscreen", "x11", ...), or "" before any capture.
const char* OffscreenVideoDriver();
