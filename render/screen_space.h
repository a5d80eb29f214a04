// Drawing in screen space: one orthographic projection with the bounds the
// caller gives, over the current viewport, and an identity modelview matrix;
// both matrices are put back afterwards.
#pragma once

// Pushes the projection matrix and loads glOrtho(left, right, bottom, top, -1, 1),
// then pushes the modelview matrix and loads the identity. The modelview matrix
// stays selected.
void BeginScreenSpace(double left, double right, double bottom, double top);

// Pops both matrices pushed by BeginScreenSpace and selects the modelview matrix.
void EndScreenSpace();
