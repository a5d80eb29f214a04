// The capture's own PNG encoder, read back by libpng: every pixel as it was
// drawn, whatever the layout the frame lies in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "capture/files/png_writer.h"
#include "support/capture_files.h"

namespace {

struct LayoutCase {
    int32_t width;
    int32_t height;
    int bytesPerPixel;
    int bottomRowFirst;
};

// Also the case's name: the size, the bytes per pixel and the row order.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << "x" << c.bytesPerPixel << (c.bottomRowFirst ? "BottomUp" : "TopDown");
}

class CapturePngWriter : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CapturePngWriter, LibpngReadsBackEveryPixel) {
    const LayoutCase c = GetParam();
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) *
                                static_cast<size_t>(c.bytesPerPixel));
    std::mt19937 random(static_cast<uint32_t>(c.width * 31 + c.height));
    // Noise defeats every filter; a gradient with flat runs makes deflate match.
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = i < pixels.size() / 2 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>((i / 97) & 0xF0);
    }
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string path = tmp.path + "/frame.png";
    PngEncoder encoder = {};
    ASSERT_EQ(OpenPngEncoder(&encoder), 0);
    const FrameLayout layout = {c.width, c.height, c.bytesPerPixel, c.bottomRowFirst};
    ASSERT_EQ(WritePngFile(&encoder, path.c_str(), pixels.data(), layout), 0);
    ClosePngEncoder(&encoder);

    PngImage image;
    ASSERT_TRUE(ReadPng(path, &image));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.colourType, 2);  // RGB
    EXPECT_EQ(image.bitDepth, 8);
    ASSERT_EQ(image.rgb.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 3);
    size_t wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
        const int32_t from = c.bottomRowFirst ? c.height - 1 - y : y;
        for (int32_t x = 0; x < c.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                const size_t in = (static_cast<size_t>(from) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) *
                                      static_cast<size_t>(c.bytesPerPixel) + static_cast<size_t>(k);
                const size_t out = (static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) * 3 +
                                   static_cast<size_t>(k);
                if (image.rgb[out] != pixels[in]) ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CapturePngWriter,
                         ::testing::Values(LayoutCase{640, 480, 4, 1}, LayoutCase{640, 480, 3, 0},
                                           LayoutCase{1, 1, 4, 0}, LayoutCase{7, 3, 3, 1}),
                         ::testing::PrintToStringParamName());

}  // namespace
