// The logical palette of a palette-indexed pixel format: every pixel index mapped
// to the colour its red, green and blue bit fields stand for. SDL never picks an
// indexed GL format, so with today's drivers this stays idle.
#pragma once

#include <cstdint>

struct PixelFormatDescription {
    uint8_t colourBits;
    uint8_t redBits, redShift;
    uint8_t greenBits, greenShift;
    uint8_t blueBits, blueShift;
};

struct PaletteEntry {
    uint8_t red, green, blue, flags;
};

// 1 << colourBits entries in a malloc'd block (the caller frees it), or null when
// it cannot be allocated. Each channel: level = (i >> shift) & mask, with
// mask = 2^bits - 1 in 8 bits; byte = level * 255 / mask, truncated; 0 when mask is 0.
PaletteEntry* BuildPalette(const PixelFormatDescription* format, int* entryCount);
