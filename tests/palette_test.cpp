/*
 * Turns pixel formats into palettes and checks every entry against levels worked out beforehand:
 * each channel's bits are cut out of the entry's index and stretched to 0..255. Build copies the
 * malloc'd entries into a vector and frees them, so the tests hold nothing to release.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/palette.h"

namespace {

std::vector<PaletteEntry> Build(const PixelFormatDescription& format) {
    int count = 0;
    PaletteEntry* entries = BuildPalette(&format, &count);
    std::vector<PaletteEntry> copy(entries, entries + count);
    std::free(entries);
    return copy;
}

TEST(PaletteTest, EightBitThreeThreeTwoFormat) {
    const auto entries = Build({8, 3, 0, 3, 3, 2, 6});
    ASSERT_EQ(entries.size(), 256u);
    // Level n of 7 is n * 255 / 7 rounded down: 2 gives 72.86, stored as 72.
    const int redLevels[8] = {0, 36, 72, 109, 145, 182, 218, 255};
    const int blueLevels[4] = {0, 85, 170, 255};
    // Index 202 is binary 11 001 010: blue 3, green 1, red 2, so 255, 36 and 72.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(entries[i].red, redLevels[i & 7]);
        EXPECT_EQ(entries[i].green, redLevels[(i >> 3) & 7]);
        EXPECT_EQ(entries[i].blue, blueLevels[(i >> 6) & 3]);
        EXPECT_EQ(entries[i].flags, 0);
    }
}

TEST(PaletteTest, FourBitChannelStepsBySeventeenAndEmptyChannelIsZero) {
    const auto entries = Build({4, 4, 0, 0, 0, 0, 0});
    ASSERT_EQ(entries.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].red, 17 * i);
        EXPECT_EQ(entries[i].green, 0);
        EXPECT_EQ(entries[i].blue, 0);
    }
}

TEST(PaletteTest, EightBitChannelMapsEachLevelToItself) {
    const auto entries = Build({8, 0, 0, 8, 0, 0, 0});
    ASSERT_EQ(entries.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(entries[i].green, i);
}

TEST(PaletteTest, NullFormatGivesNoPalette) { EXPECT_EQ(BuildPalette(nullptr, nullptr), nullptr); }

}  // namespace
