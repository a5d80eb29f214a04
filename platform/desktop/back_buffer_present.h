// Presenting the picture drawn in a back buffer (back_buffer_picture.h) with
// OpenGL 1.1 only: its texture drawn as one quad, fitted and scaled as the
// framebuffer-object path scales it, black around.
#pragma once

#include "platform/display_options.h"

struct SDL_Window;

// The picture just drawn into the window's back buffer, scaled, ready for the
// swap; the window's context is current afterwards. No GL state the show
// keeps is changed.
void PresentBackBufferPicture(SDL_Window* window, Scaling scaling);

// Deletes the sharp scaling's enlarged texture; the context must be current.
void StopBackBufferPresent();
