// Decoded pictures and the one form the renderer takes: 24-bit RGB rows, bottom
// row first. From it come textures, and pixel rectangles drawn straight into the frame.
#pragma once

#include <cstdint>

// 4 bytes per pixel (blue, green, red, unused), rows top-down, as decoded; or
// 3 bytes per pixel (red, green, blue), rows bottom-up, after ConvertToRGB.
struct PixelImage {
    int32_t width;
    int32_t height;
    void* pixels;  // owned by the record; null when it holds no picture
    // A screen bitmap's own texture, made once by CreateBitmapTexture; 0 for
    // none. Like every texture it is never deleted and goes with the context.
    uint32_t texture;
};

// 0, the record now RGB; 1 for a null record or a failed allocation (record unchanged).
int ConvertToRGB(PixelImage* image);

// A new texture from an RGB image: three components, linear filtering, repeat
// wrap. The texture stays bound; the image is neither changed nor freed.
uint32_t CreateTexture(const PixelImage* image);

// Makes the texture DrawBitmap draws the RGB image with: the image's pixels,
// nearest texels, clamped at the edges. Once per bitmap, after the context
// exists (the start-up loader does it). 0, or 1 for a null record or an image
// with no pixels. Leaves the unpack alignment at 4 and the texture binding as it was.
int CreateBitmapTexture(PixelImage* image);

// Draws an RGB image as a pixel rectangle zoomed to width x height window
// pixels would be drawn, its lower-left corner at (x, y) of the viewport's
// pixel space taken exactly (a fraction of a row on the letterbox), not clipped
// to the viewport. A null image, or one without its bitmap texture, draws
// nothing. Leaves the unpack alignment at 4 and the matrix mode modelview.
void DrawBitmap(const PixelImage* image, int32_t x, int32_t y, int32_t width, int32_t height);
