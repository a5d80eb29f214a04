// The whole show in a real window: the credits, the transition flash and the
// particle scene as the screen shows them, then Esc.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/support/intro_window.h"

namespace {

// Screen rectangles, top row first, on the 640x480 screen the intro covers.
struct Area {
    int x, y, width, height;
};
constexpr Area kViewport = {0, 72, 640, 336};
constexpr Area kCreditsLogo = {110, 106, 450, 150};
constexpr Area kFirstLine = {180, 257, 292, 11};
constexpr Area kSceneLogo = {380, 64, 256, 128};

struct Look {
    int lit = 0;         // not black
    int white = 0;       // all three channels above 170: glowing sprites
    int green = 0;       // green ahead of red and blue (the dark liquid's greens lead by 24 or more)
    int blue = 0;        // blue well ahead of red and green
    int pale = 0;        // pale blue-white: the credits text near its flash's peak
    bool flat = false;   // every pixel the same colour
};

Look LookAt(const std::vector<unsigned char>& rgb) {
    Look look;
    look.flat = rgb.size() >= 3;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (r + g + b > 0) ++look.lit;
        if (r > 170 && g > 170 && b > 170) ++look.white;
        if (g > r + 24 && g > b + 24) ++look.green;
        if (b > r + 40 && b > g + 40) ++look.blue;
        if (b > 150 && r > 100 && g > 100) ++look.pale;
        if (r != rgb[0] || g != rgb[1] || b != rgb[2]) look.flat = false;
    }
    return look;
}

// With QUENMAR_SCREENSHOT_DIR set, keeps the whole screen as a PNG there.
void KeepScreenshot(XvfbSession& x, const std::string& name) {
    const char* dir = std::getenv("QUENMAR_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    const std::vector<unsigned char> rgb = x.Grab(0, 0, 640, 480);
    if (rgb.size() != 640u * 480u * 3u) return;
    std::FILE* file = std::fopen((std::string(dir) + "/" + name + ".png").c_str(), "wb");
    if (file == nullptr) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, 640, 480, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int row = 0; row < 480; ++row) png_write_row(png, rgb.data() + row * 640 * 3);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::vector<unsigned char> Grab(XvfbSession& x, const Area& a) { return x.Grab(a.x, a.y, a.width, a.height); }

TEST(ShowWindowSlowTest, CreditsFlashAndParticlesThenEscape) {
    XvfbSession x("640x480x16");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);

    // The blue credits logo over black.
    ASSERT_TRUE(WaitUntil([&] { return LookAt(Grab(x, kCreditsLogo)).blue > 3000; }, 20));
    KeepScreenshot(x, "1_logo");

    // "Vorlask proudly presents" rises out of black below the logo to a pale blue-white.
    ASSERT_TRUE(WaitUntil([&] { return LookAt(Grab(x, kFirstLine)).lit > 400; }, 10));
    ASSERT_TRUE(WaitUntil([&] { return LookAt(Grab(x, kFirstLine)).pale > 300; }, 5));
    KeepScreenshot(x, "2_text");
    EXPECT_GT(LookAt(Grab(x, kCreditsLogo)).blue, 3000);
    EXPECT_EQ(LookAt(x.Grab(0, 0, 640, 72)).lit, 0) << "letterbox band";

    // About 23.5 s of pages, then the pale green flash alone fills the view.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Look v = LookAt(Grab(x, kViewport));
            return v.flat && v.green == kViewport.width * kViewport.height;
        },
        60))
        << "no flash";
    KeepScreenshot(x, "3_flash");

    // From its midpoint the background, the second logo and the sprites beneath it,
    // then the flash is gone and the particle scene goes on alone.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Look v = LookAt(Grab(x, kViewport));
            return !v.flat && v.lit > kViewport.width * kViewport.height * 9 / 10 && v.white > 500;
        },
        20))
        << "no background and sprites";
    KeepScreenshot(x, "4_background");
    Pause(8);
    const std::vector<unsigned char> scene = Grab(x, kViewport);
    const Look particles = LookAt(scene);
    KeepScreenshot(x, "5_particles");
    EXPECT_GT(particles.lit, kViewport.width * kViewport.height * 9 / 10);
    EXPECT_GT(particles.green, kViewport.width * kViewport.height / 3) << "the green background";
    EXPECT_GT(particles.white, 300) << "glowing sprites";
    EXPECT_GT(LookAt(Grab(x, kSceneLogo)).lit, 256 * 100);
    EXPECT_EQ(LookAt(x.Grab(0, 410, 640, 70)).lit, 0) << "letterbox band";
    // Still moving.
    EXPECT_TRUE(WaitUntil([&] { return Grab(x, kViewport) != scene; }, 5));
    EXPECT_TRUE(ChildRunning(intro));

    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
    EXPECT_FALSE(x.WindowExists(window));
}

}  // namespace
