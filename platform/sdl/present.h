// Presenting the show's picture in the display window: copied to the window
// scaled as chosen, black around it, then the buffers swapped in step with
// the display's refresh (or self-paced to it where the driver cannot).
#pragma once

#include "platform/display_options.h"

struct SDL_Window;

// Swap interval -1 (adaptive) where the driver takes it, else 1; where it
// takes neither, frames are paced to refreshHz (60 when 0) by waiting. With
// vsync 0, interval 0 and no pacing. Needs the window's context current.
void StartPresenting(Scaling scaling, int vsync, int refreshHz);

// The picture to the window's back buffer, the swap, the wait; the picture is
// bound for drawing again afterwards. Leaves no other GL state changed.
void PresentPicture(SDL_Window* window);

// Forgets the scaling copy's framebuffer; the context must still be current.
void StopPresenting();
