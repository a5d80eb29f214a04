// Presenting the show's picture in the display window: copied to the window
// scaled as chosen, black around it, then the buffers swapped in step with
// the display's refresh: by the swap interval where the driver truly honours
// it, else by sleeping to the refresh (platform/present_pacing.h).
#pragma once

#include "platform/display_options.h"

struct SDL_Window;

// Swap interval -1 (adaptive) where the driver takes it, else 1; the passes
// are then measured and, when they come faster than refreshHz (60 when 0),
// paced by waiting; where the driver takes neither, paced by waiting from the
// start. With vsync 0, interval 0 and no pacing. Needs the window's context current.
void StartPresenting(Scaling scaling, int vsync, int refreshHz);

// The picture to the window's back buffer, the swap, the wait; the picture is
// bound for drawing again afterwards. Leaves no other GL state changed.
// A picture the same as the one on screen, in a window neither resized nor
// exposed since, is not presented again: it stays on screen and the pass
// only waits for the refresh.
void PresentPicture(SDL_Window* window);

// Forgets the scaling copy's framebuffer; the context must still be current.
void StopPresenting();
