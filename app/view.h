// The live show's view: what it draws with (timeline/show_frame.h, shared with
// the capture) and presenting each frame in the window.
#pragma once

#include "timeline/show_frame.h"

// Shows the drawn frame: the picture scaled into the window, then the swap.
void PresentFrame();
