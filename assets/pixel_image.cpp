#include "assets/pixel_image.h"

#include <GL/gl.h>

#include <cstdlib>

int ConvertToRGB(PixelImage* image) {
    if (image == nullptr) return 1;
    const size_t width = image->width > 0 ? static_cast<size_t>(image->width) : 0;
    const size_t height = image->height > 0 ? static_cast<size_t>(image->height) : 0;
    // malloc(0) may give null; an empty picture still converts.
    auto* rgb = static_cast<unsigned char*>(std::malloc(width * height * 3 + 1));
    if (rgb == nullptr) return 1;
    const auto* source = static_cast<const unsigned char*>(image->pixels);
    // The renderer takes the bottom row first, red before blue.
    for (size_t r = 0; r < height; ++r) {
        const unsigned char* in = source + (height - 1 - r) * width * 4;
        unsigned char* out = rgb + r * width * 3;
        for (size_t j = 0; j < width; ++j) {
            out[3 * j] = in[4 * j + 2];
            out[3 * j + 1] = in[4 * j + 1];
            out[3 * j + 2] = in[4 * j];
        }
    }
    std::free(image->pixels);
    image->pixels = rgb;
    return 0;
}

// Leaves the new texture bound; the wrap modes stay at their default, repeat.
uint32_t CreateTexture(const PixelImage* image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// Leaves the pixel zoom and the four unpack settings as set here, and the
// modelview matrix selected; depth test, texturing and binding are restored.
// Blending is whatever the caller has in force.
void DrawBitmap(const PixelImage* image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (image == nullptr) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);

    // Right and top are the viewport's width and height themselves, so the
    // raster position lands at x0 + x * w0 / (w0 - x0), y0 + y * h0 / (h0 - y0).
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[2], viewport[1], viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glPixelZoom(static_cast<float>(width) / static_cast<float>(image->width),
                static_cast<float>(height) / static_cast<float>(image->height));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glRasterPos2i(x + viewport[0], y + viewport[1]);
    glDrawPixels(image->width, image->height, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
