// The background picture laid over the whole viewport as one textured quad,
// added to the frame by source alpha, with a texture window that widens or
// narrows evenly about the texture's centre.
#pragma once

#include <cstdint>

// Draws the texture over the viewport in the caller's current colour; its alpha
// scales what is added. The window runs from -u to 1 + u across and -v to 1 + v
// upward: 0 shows the picture once, a negative value enlarges its centre.
// Leaves blending on with (GL_SRC_ALPHA, GL_ONE), the depth test off and the
// modelview matrix selected.
void DrawScreenQuad(uint32_t texture, float u, float v);
