// One captured frame to one PNG file: 8-bit RGB, top row first, written under
// a temporary name and renamed into place, so a file that exists is complete.
#pragma once

#include <cstdint>

// Fast zlib level (with run-length matching, see the .cpp): the frames are
// large and many, and their size matters less than keeping the capture well
// ahead of real time.
constexpr int kPngCompressionLevel = 1;

// How a frame lies in memory: 3 (RGB) or 4 (RGB and a byte that is dropped)
// bytes per pixel, rows packed, top or bottom row first.
struct FrameLayout {
    int32_t width;
    int32_t height;
    int bytesPerPixel;
    int bottomRowFirst;
};

// 0, or 1 when the file cannot be written (nothing is left under `path` then).
int WritePngFile(const char* path, const uint8_t* pixels, const FrameLayout& layout);
