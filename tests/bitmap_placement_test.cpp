// Where a screen bitmap's pixels land: as GL's zoomed pixel rectangle puts
// them, with its lower-left corner at the exact raster position, a fraction of
// a row on the letterbox. Source pixel (i, j) covers the pixels whose centres
// lie in [xr + zx * i, xr + zx * (i + 1)) x [yr + zy * j, yr + zy * (j + 1))
// (the bounds swapped where a zoom mirrors); the frame that rule gives is
// worked out here and compared with what DrawBitmap draws, pixel for pixel,
// and the rule itself with Mesa's glDrawPixels, which rounds the raster
// position to a whole pixel before it zooms.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/pixel_image.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A picture in which every texel differs from its neighbours, so a pixel taken
// from the wrong texel shows; never black, so every covered pixel is lit.
PixelImage MakeNoiseImage(int width, int height) {
    auto* rgb = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width * height * 3)));
    uint32_t state = 12345;
    for (int i = 0; i < width * height * 3; ++i) {
        state = state * 1103515245u + 12345u;
        rgb[i] = static_cast<unsigned char>(16 + (state >> 16) % 240);
    }
    return {width, height, rgb, 0};
}

// The texel of one axis whose span holds pixel centre `centre`, or -1 for none.
int TexelAt(double centre, double corner, double zoom, int texels) {
    const double t = (centre - corner) / zoom;
    const int n = static_cast<int>(zoom > 0.0 ? std::floor(t) : std::ceil(t) - 1.0);
    return n >= 0 && n < texels ? n : -1;
}

// The frame, bottom row first, that the rule draws over black.
std::vector<unsigned char> ZoomedRectangle(const PixelImage& image, double cornerX, double cornerY, double zoomX,
                                           double zoomY) {
    std::vector<unsigned char> frame(static_cast<size_t>(kWidth * kHeight * 3), 0);
    const auto* pixels = static_cast<const unsigned char*>(image.pixels);
    for (int y = 0; y < kHeight; ++y) {
        const int j = TexelAt(y + 0.5, cornerY, zoomY, image.height);
        if (j < 0) continue;
        for (int x = 0; x < kWidth; ++x) {
            const int i = TexelAt(x + 0.5, cornerX, zoomX, image.width);
            if (i < 0) continue;
            std::memcpy(&frame[static_cast<size_t>((y * kWidth + x) * 3)], pixels + (j * image.width + i) * 3, 3);
        }
    }
    return frame;
}

// Mesa's pixel rectangle at the same place: the raster position and zoom that
// the bitmaps were once drawn with.
void DrawPixelsThere(const PixelImage& image, int x, int y, float zoomX, float zoomY) {
    glPushAttrib(GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 72, 336, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPixelZoom(zoomX, zoomY);
    glRasterPos2i(x, y + 72);
    glDrawPixels(image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

int CountDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 3)  differing += std::memcmp(&a[i], &b[i], 3) != 0 ? 1 : 0;
    return differing;
}

struct Placement {
    int imageWidth, imageHeight, x, y, width, height;
};

// On the letterboxed viewport (0, 72, 640, 336) the raster position of
// (x, y + 72) under glOrtho(0, 640, 72, 336) is window (x, 72 + y * 336 / 264).
const Placement kPlacements[] = {
    {256, 128, 110, 120, 450, 150},  // the credits logo at (110, 224.73), ties across at 1.7578125
    {256, 128, 380, 170, 256, 128},  // the scene logo at (380, 288.36), past the viewport's top at 408
    {64, 64, 0, 0, 64, 64},          // a whole corner, zoom 1
    {64, 32, 3, 7, 100, 33},         {64, 32, 560, 132, 200, 90},  // off the window's right
    {64, 64, 320, 100, -64, 64},     {64, 64, 320, 100, 64, -64},  // mirrored
    {64, 64, 640, 264, 64, 64},      // the corner at the volume's far edge: off the window
    {4, 4, 20, 132, 5, 3},           {4, 4, 17, 19, 5, 3},  {16, 16, 200, 200, 48, 80},
    {8, 8, 33, 1, 12, 20},           {8, 8, 300, 50, -12, -20},
};

double CornerY(int y) { return 72.0 + y * 336.0 / 264.0; }

TEST_F(GlTest, DrawBitmapDrawsTheZoomedPixelRectangleAtTheExactCorner) {
    for (const Placement& c : kPlacements) {
        SCOPED_TRACE(testing::Message() << c.imageWidth << "x" << c.imageHeight << " at " << c.x << "," << c.y
                                        << " size " << c.width << "x" << c.height);
        PixelImage image = MakeNoiseImage(c.imageWidth, c.imageHeight);
        ASSERT_EQ(CreateBitmapTexture(&image), 0);
        const float zoomX = static_cast<float>(c.width) / static_cast<float>(c.imageWidth);
        const float zoomY = static_cast<float>(c.height) / static_cast<float>(c.imageHeight);
        const std::vector<unsigned char> expected = ZoomedRectangle(image, c.x, CornerY(c.y), zoomX, zoomY);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawBitmap(&image, c.x, c.y, c.width, c.height);
        const std::vector<unsigned char> drawn = ReadFrame();
        EXPECT_EQ(CountLitPixels(drawn), CountLitPixels(expected));
        EXPECT_EQ(CountDiffering(drawn, expected), 0);
        std::free(image.pixels);
    }
}

// Whether pixel centre `pixel` + 0.5 lies exactly on an edge between two texels
// of a row of `texels` stretched over `size` pixels from a whole `start`.
bool OnTexelEdge(int pixel, long start, int texels, int size) {
    const long twice = (2L * pixel + 1 - 2L * start) * texels;
    return twice % (2L * std::abs(size)) == 0;
}

// The rule as Mesa's glDrawPixels follows it, from the corner it rounds to:
// so the frame above is GL's own, not only this file's reading of it. Mesa
// breaks a tie between two texels either way (the credits logo's as the rule
// does), so a pixel centred on such an edge may differ; no other pixel does.
TEST_F(GlTest, MesasPixelRectangleFollowsTheSameRuleFromItsRoundedCorner) {
    for (const Placement& c : kPlacements) {
        SCOPED_TRACE(testing::Message() << c.imageWidth << "x" << c.imageHeight << " at " << c.x << "," << c.y
                                        << " size " << c.width << "x" << c.height);
        PixelImage image = MakeNoiseImage(c.imageWidth, c.imageHeight);
        const float zoomX = static_cast<float>(c.width) / static_cast<float>(c.imageWidth);
        const float zoomY = static_cast<float>(c.height) / static_cast<float>(c.imageHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawPixelsThere(image, c.x, c.y, zoomX, zoomY);
        const std::vector<unsigned char> mesa = ReadFrame();
        const long bottom = std::lround(CornerY(c.y));
        const std::vector<unsigned char> rule = ZoomedRectangle(image, c.x, static_cast<double>(bottom), zoomX, zoomY);
        EXPECT_EQ(CountLitPixels(mesa), CountLitPixels(rule));
        int differing = 0, offEdge = 0;
        for (size_t i = 0; i < mesa.size(); i += 3) {
            if (std::memcmp(&mesa[i], &rule[i], 3) == 0) continue;
            ++differing;
            const int px = static_cast<int>((i / 3) % kWidth), py = static_cast<int>((i / 3) / kWidth);
            if (!OnTexelEdge(px, c.x, c.imageWidth, c.width) && !OnTexelEdge(py, bottom, c.imageHeight, c.height)) {
                ++offEdge;
            }
        }
        EXPECT_EQ(offEdge, 0) << differing << " pixels differ";
        if (&c == &kPlacements[0]) {
            EXPECT_EQ(differing, 0);
        }
        std::free(image.pixels);
    }
}

// The credits logo's corner is not a whole row, so the exact placement
// doubles other source rows than the rounded one: the test above tells them apart.
TEST_F(GlTest, TheCreditsLogosExactCornerDoublesOtherRowsThanARoundedOne) {
    const Placement& c = kPlacements[0];
    PixelImage image = MakeNoiseImage(c.imageWidth, c.imageHeight);
    const double zoomX = static_cast<double>(c.width) / c.imageWidth;
    const double zoomY = static_cast<double>(c.height) / c.imageHeight;
    EXPECT_GT(CountDiffering(ZoomedRectangle(image, c.x, CornerY(c.y), zoomX, zoomY),
                             ZoomedRectangle(image, c.x, std::round(CornerY(c.y)), zoomX, zoomY)),
              1000);
    std::free(image.pixels);
}

}  // namespace
