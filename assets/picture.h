// Decoding the built-in JPEG pictures into 32-bit pixel images (blue, green,
// red, unused; rows top-down). Only this unit speaks to libjpeg-turbo.
#pragma once

#include <cstdint>

#include "assets/pixel_image.h"

// Decodes a baseline or progressive three-component JPEG held in `block` (a
// malloc'd copy, which this call frees whatever the outcome) into `image`.
// Returns the new pixel block; null on failure, the image then reading 0, 0, null.
void* DecodePicture(void* block, uint32_t size, PixelImage* image);

// Copies RCDATA resource `id` and decodes it. Null for id 0, a null record or a
// resource that cannot be copied (the record then left as it was), and when
// decoding fails.
void* LoadPicture(int id, PixelImage* image);
