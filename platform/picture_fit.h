// Where the 640x480 picture lands in a window of another size: the largest
// rectangle that fits with the picture's aspect kept, centred.
#pragma once

#include <cstdint>

#include "platform/display_options.h"

struct PictureRect {
    int32_t x, y, width, height;  // window pixels, x from the left, y from the bottom
};

// The largest whole factor the picture fits the window with; 0 when the
// window is smaller than the picture in either direction.
int32_t WholeScaleFactor(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight);

// kSharp and kSmooth fill the fitting size; kInteger keeps the whole factor
// (down to the fitting size below 1x). A window of no area gives an empty rectangle.
PictureRect FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight,
                       Scaling scaling);
