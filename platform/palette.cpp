/*
 * Makes a colour table by splitting each possible pixel index into its three bit fields and
 * stretching each field to 0-255.
 */
#include "platform/palette.h"

#include <cstdlib>

namespace {

uint8_t ChannelLevel(int index, uint8_t bits, uint8_t shift) {
    const auto mask = static_cast<uint8_t>((1u << bits) - 1u);  // 8 bits give 255, 0 bits 0
    if (mask == 0) return 0;
    const unsigned level = (static_cast<unsigned>(index) >> shift) & mask;
    // Three bits at shift 5 and index 180: 180 >> 5 is 5, and 5 * 255 / 7 gives 182.
    return static_cast<uint8_t>(level * 255u / mask);
}

}  // namespace

PaletteEntry* BuildPalette(const PixelFormatDescription* format, int* entryCount) {
    // The limit of 16 bits keeps the table to 65536 entries at most.
    if (format == nullptr || format->colourBits > 16) return nullptr;
    const int count = 1 << format->colourBits;
    auto* entries = static_cast<PaletteEntry*>(std::malloc(sizeof(PaletteEntry) * static_cast<size_t>(count)));
    if (entries == nullptr) return nullptr;
    for (int i = 0; i < count; ++i) {
        entries[i].red = ChannelLevel(i, format->redBits, format->redShift);
        entries[i].green = ChannelLevel(i, format->greenBits, format->greenShift);
        entries[i].blue = ChannelLevel(i, format->blueBits, format->blueShift);
        entries[i].flags = 0;
    }
    if (entryCount != nullptr) *entryCount = count;
    return entries;
}
