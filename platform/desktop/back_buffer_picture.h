// The show's picture where the GL has no framebuffer objects (OpenGL 1.1, as
// Windows' own): drawn in the lower-left corner of a back buffer, then copied
// into a texture to be presented scaled (back_buffer_present.h). Only OpenGL
// 1.1 is used: power-of-two textures, GL_CLAMP.
//
// The back buffer is a hidden window's of the picture's size, sharing the
// display's context, so the picture never depends on the display window: one
// smaller than the picture (it is resizable) still gets the whole picture,
// scaled down, and one larger draws it exactly as the framebuffer object does
// (a software rasteriser's rounding follows the buffer's height, its rows
// being counted from the top). The capture's window, of the picture's own
// size and never resized, draws it in its own back buffer.
#pragma once

#include <cstdint>

struct SDL_Window;

// Needs a current GL context on the window that will show the picture. 0 with
// the picture's drawable selected, else 1 with the cause in SDL_GetError.
int OpenBackBufferPicture(int32_t width, int32_t height);
int BackBufferPictureOpen();

// Makes the drawable the next picture is drawn into current.
void SelectBackBufferDrawable();

// The picture as width x height x 4 bytes (RGBA), bottom row first, read from
// the drawable it was drawn into.
void ReadBackBufferPicture(uint8_t* pixels);

// The picture just drawn into its texture, then the display window made
// current to present it. Returns the texture, its size and the picture's.
struct BackBufferTexture {
    unsigned name;
    int32_t textureWidth, textureHeight;
    int32_t width, height;  // the picture's, from texel (1, 1): a border of its edge pixels is around it
};
BackBufferTexture TakeBackBufferPicture(SDL_Window* window);

// Deletes the texture and the hidden window; leaves the display window current.
void CloseBackBufferPicture();

// The smallest power of two of at least `size` (1 for 0 or less).
int32_t PowerOfTwoAtLeast(int32_t size);

// A texture of at least width x height plus the one-texel border, as OpenGL
// 1.1 takes it (power-of-two sides), RGB; 0 when the GL cannot hold one that
// large. Leaves texture binding 2D as it was.
unsigned MakeBorderedTexture(int32_t width, int32_t height, int32_t* textureWidth, int32_t* textureHeight);

// The current read buffer's lower-left width x height into `texture` from
// texel (1, 1), and its edge pixels into the border around it, so that linear
// sampling at the picture's edge blends with the edge itself, as a copy
// clamped to the picture does. Leaves texture binding 2D as it was.
void CopyIntoBorderedTexture(unsigned texture, int32_t width, int32_t height);
