// Camera-facing sprites: one particle of a morph drawn as a small textured
// square that stays parallel to the screen however the swarm is turned.
#pragma once

#include <cstdint>

struct Morph;

// Draws particle `index` of the morph's current positions as a square of side
// 2 x spriteSize with the morph's texture, its corners offset along the viewer's
// right and up axes read from the current modelview matrix, wound
// counter-clockwise as seen by the viewer (texture lower left at the sprite's
// lower left). A null morph or an index outside the current set draws nothing
// and changes no state.
// Leaves blending on with (GL_SRC_ALPHA, GL_ONE), the depth test off, the
// morph's texture bound and the current texture coordinate at (0, 1); DrawMorph's
// attribute pop restores the last two.
void DrawBillboard(const Morph* morph, int32_t index);
