#include "app/view.h"

#include "platform/platform.h"

// The picture to the window, scaled, then the buffer swap in step with the display.
void PresentFrame() { PresentDisplay(); }
