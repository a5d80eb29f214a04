// The show's picture copied, scaled, into a framebuffer of another size: the
// window's back buffer when presenting, a capture's larger frame. One copy for
// both, so that a capture at 1920x1080 holds what a 1920x1080 screen shows.
#pragma once

#include <cstdint>

#include "platform/desktop/sharp_quad.h"
#include "platform/display_options.h"

struct PictureScaler {
    Scaling scaling;
    // The picture enlarged by a whole factor with nearest-neighbour sampling,
    // the first half of the sharp scaling; made again when the factor changes.
    unsigned enlargedFramebuffer;
    unsigned enlargedColour;
    int32_t enlargedFactor;
    SharpQuad sharp;  // the same in one pass, where the driver has GLSL
};

// A framebuffer object with one RGBA8 colour renderbuffer of width x height,
// left bound for drawing and reading with its attachment as the draw and read
// buffer. 0, or 1 with nothing left made. Needs a show picture open.
int MakeColourFramebuffer(int32_t width, int32_t height, unsigned* framebuffer, unsigned* colour);

// The show's picture into `framebuffer` (0: the window's) of width x height,
// fitted as the scaler's scaling says, black around it. Leaves `framebuffer`
// bound for drawing and reading; the scissor test and the clear colour are as
// they were.
void ScaleShowPicture(PictureScaler* scaler, unsigned framebuffer, int32_t width, int32_t height);

// Deletes the enlarged copy and the one-pass quad's program and texture; their
// context must be current. The scaling stays.
void DropPictureScaler(PictureScaler* scaler);
