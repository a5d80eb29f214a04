// One captured frame to one PNG file: 8-bit RGB, top row first, written as a
// new file of its own that takes its name only when complete (see
// output_file.h), so a file that exists is complete and nothing planted at a
// name is ever written through.
//
// Each row is stored with PNG's "up" filter and the whole image is deflated at
// once by libdeflate at level 1: the cheapest per frame of the settings
// measured on the show's frames (docs/benchmarks.md, "PNG frames"). The
// pictures are the same pixels whatever the setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kPngCompressionLevel = 1;

// How a frame lies in memory: 3 (RGB) or 4 (RGB and a byte that is dropped)
// bytes per pixel, rows packed, top or bottom row first.
struct FrameLayout {
    int32_t width;
    int32_t height;
    int bytesPerPixel;
    int bottomRowFirst;
};

// One encoder's compressor and buffers, kept from frame to frame: each writer
// thread has its own. Its buffers hold one filtered and one compressed frame.
struct PngEncoder {
    struct libdeflate_compressor* compressor;
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> compressed;
};

// 0, or 1 when the compressor cannot be had.
int OpenPngEncoder(PngEncoder* encoder);
void ClosePngEncoder(PngEncoder* encoder);

// The complete PNG file of one frame in `encoder->compressed`: its size, or 0
// for a layout it cannot take.
size_t EncodePng(PngEncoder* encoder, const uint8_t* pixels, const FrameLayout& layout);

// 0, or the cause (an errno value or an output_file.h error) when the file
// cannot be written; nothing new is left at or near `path` then.
int WritePngFile(PngEncoder* encoder, const char* path, const uint8_t* pixels, const FrameLayout& layout);

// The same for the file `name` in the folder held open as `directoryFd`.
int WritePngFileAt(PngEncoder* encoder, int directoryFd, const char* name, const uint8_t* pixels,
                   const FrameLayout& layout);
