// The one picture the show is drawn into, in every mode: a framebuffer object
// of 640x480 (or the capture's size) with RGBA colour of 8 bits a channel and a
// 16-bit depth buffer (unused: the depth test stays off); where the GL has no
// framebuffer objects, the lower-left corner of a back buffer
// (platform/desktop/back_buffer_picture.h). The live display presents it
// scaled, the capture and the tests read it back.
#pragma once

#include <cstdint>

#include "platform/desktop/framebuffer_calls.h"

// Needs a current GL context. 0 with the picture bound for drawing and
// reading, else 1 with the cause in SDL_GetError and nothing left made.
int OpenShowPicture(int32_t width, int32_t height);

// Binds the picture for drawing and reading again (after presenting).
void BindShowPicture();

// The picture as width x height x 4 bytes (red, green, blue and an alpha that
// carries nothing), bottom row first. Leaves the pack alignment at 4.
void ReadShowPicture(uint8_t* pixels);

// Deletes the framebuffer object; the context must still be current.
void CloseShowPicture();

int32_t ShowPictureWidth();
int32_t ShowPictureHeight();
unsigned ShowPictureFramebuffer();  // 0 while no picture is open, and for a back buffer's
// The texture the picture is drawn into where it is one (the browser's); 0 for a renderbuffer.
unsigned ShowPictureTexture();
const FramebufferCalls& ShowPictureCalls();
