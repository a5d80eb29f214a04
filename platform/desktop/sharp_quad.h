// The sharp scaling in one pass: one quad over the picture's place, each
// window pixel sampled once, linearly, at the point where the picture
// enlarged by a whole factor with nearest texels and then filtered linearly
// to the place would have its colour. Inside a block that is one texel's
// centre; on a seam between blocks, the same weight the linear filter would
// give. A GLSL program of OpenGL 2.0; without one, the two copies
// (picture_scaling.cpp) do it.
#pragma once

#include <cstdint>

#include "platform/picture_fit.h"

struct SharpQuad {
    unsigned program;  // 0 until made; 0 and `failed` where GLSL is missing
    unsigned texture;  // the picture copied for sampling, its size
    int failed;
    int uniformOffset, uniformStep, uniformPerFactor, uniformPerTexel;
};

// Draws the show's picture, bound for reading, into the bound draw
// framebuffer's `to`, sharp at `factor` (1 or more). 1 when drawn; 0 where the
// driver has no GLSL (then nothing is drawn). Leaves the GL state as it was,
// the bindings of both framebuffers included.
int DrawSharpQuad(SharpQuad* quad, const PictureRect& to, int32_t factor);

// Deletes the program and the texture; their context must be current.
void DropSharpQuad(SharpQuad* quad);
