// One captured frame to one PNG file: 8-bit RGB, top row first, written as a
// new file of its own that takes its name only when complete (see
// output_file.h), so a file that exists is complete and nothing planted at a
// name is ever written through.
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

// 0, or the cause (an errno value or an output_file.h error) when the file
// cannot be written; nothing new is left at or near `path` then.
int WritePngFile(const char* path, const uint8_t* pixels, const FrameLayout& layout);
