/*
 * Places a picture in a window using whole numbers only. Integer scaling uses the whole factor
 * when that is at least 1; otherwise the picture fills one side of the window and the other side
 * follows from its aspect.
 */
#include "platform/picture_fit.h"

namespace {

PictureRect Centred(int32_t width, int32_t height, int32_t windowWidth, int32_t windowHeight) {
    // An odd leftover pixel goes to the right or the top, as the halves are cut down.
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

}  // namespace

int32_t WholeScaleFactor(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return 0;
    const int32_t across = windowWidth / pictureWidth;
    const int32_t down = windowHeight / pictureHeight;
    // The tighter direction decides: 640x480 in 1920x1080 gives 3 across and 2 down, so 2.
    return across < down ? across : down;
}

PictureRect FitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight,
                       Scaling scaling) {
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {0, 0, 0, 0};
    const int32_t factor = WholeScaleFactor(pictureWidth, pictureHeight, windowWidth, windowHeight);
    if (scaling == Scaling::kInteger && factor >= 1) {
        return Centred(pictureWidth * factor, pictureHeight * factor, windowWidth, windowHeight);
    }
    // Width-bound when the window is relatively taller than the picture; the
    // other side is rounded to the nearest pixel.
    const int64_t wide = static_cast<int64_t>(windowWidth) * pictureHeight;
    const int64_t tall = static_cast<int64_t>(windowHeight) * pictureWidth;
    if (wide <= tall) {
        const auto height = static_cast<int32_t>((wide * 2 + pictureWidth) / (2 * pictureWidth));
        return Centred(windowWidth, height, windowWidth, windowHeight);
    }
    // Adding half the divisor rounds: 640x480 in 1920x1080 gives (1382400 + 480) / 960 = 1440,
    // centred at x 240.
    const auto width = static_cast<int32_t>((tall * 2 + pictureHeight) / (2 * pictureHeight));
    return Centred(width, windowHeight, windowWidth, windowHeight);
}
