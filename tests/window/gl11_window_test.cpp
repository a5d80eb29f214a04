// The show on a plain OpenGL 1.1 driver without framebuffer objects (Mesa
// behind a preloaded library of the tests' own, window/preload/gl11_driver.cpp):
// the picture drawn in a back buffer and presented from a texture must look as
// the framebuffer-object path's does, each channel within 4, in every scaling
// and in a window smaller than the picture; and nothing newer than 1.1 is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "window/support/intro_window.h"

namespace {

constexpr const char* kRefused = "quenmar-gl11-driver: refused";
// Picture rows 0 to 255 hold the bands and the credits logo, which stand
// still through the credits; the text flashes from row 257 down.
constexpr int kStillRows = 256;

struct Gl11Case {
    const char* name;
    std::vector<std::string> arguments;
    int resizeWidth, resizeHeight;  // 0: left at its first size
    int width, height;              // the window's
    int left, top;                  // where the picture lands in it
    double scale;
};

// Also the case's name.
void PrintTo(const Gl11Case& c, std::ostream* out) { *out << c.name; }

struct Shown {
    std::vector<unsigned char> rows;  // the picture's still rows as shown, RGB, top first
    std::string errors;
    int exitCode = -1;
};

// The program on a fresh 1920x1080 screen, over the 1.1 driver or not; the
// picture's still rows grabbed once the credits logo shows.
Shown RunAndGrab(const Gl11Case& c, bool gl11) {
    Shown shown;
    XvfbSession x("1920x1080x24");
    if (!x.ok()) return shown;
    EnvChanges env;
    if (gl11) env.push_back("LD_PRELOAD=" QUENMAR_GL11_DRIVER);
    ChildProcess intro = StartIntro(x, c.arguments, env);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    if (window != 0) {
        if (c.resizeWidth != 0) {
            Pause(0.5);
            x.ResizeWindow(window, c.resizeWidth, c.resizeHeight);
            WaitUntil([&] { return x.Geometry(window).width == c.resizeWidth; }, 5);
        }
        const WindowGeometry g = x.Geometry(window);
        const int width = static_cast<int>(640 * c.scale), rows = static_cast<int>(kStillRows * c.scale) - 8;
        const int lx = g.x + c.left + static_cast<int>(110 * c.scale), ly = g.y + c.top + static_cast<int>(106 * c.scale);
        const int needed = static_cast<int>(2000 * c.scale * c.scale);
        if (g.width == c.width && g.height == c.height &&
            WaitUntil([&] { return CountLit(x.Grab(lx, ly, static_cast<int>(450 * c.scale),
                                                  static_cast<int>(150 * c.scale))) > needed; }, 20)) {
            Pause(0.5);  // a frame drawn before the resize is gone
            shown.rows = x.Grab(g.x + c.left, g.y + c.top, width, rows);
        }
        x.SendDeleteWindow(window);
    }
    shown.exitCode = WaitForChild(intro, 20);
    shown.errors = ReadFileBytes(intro.stderrPath);
    return shown;
}

class Gl11WindowSlowTest : public ::testing::TestWithParam<Gl11Case> {};

TEST_P(Gl11WindowSlowTest, ThePictureLooksAsWithFramebufferObjects) {
    const Gl11Case& c = GetParam();
    const Shown usual = RunAndGrab(c, false);
    ASSERT_FALSE(usual.rows.empty()) << usual.errors;
    const Shown gl11 = RunAndGrab(c, true);
    ASSERT_EQ(gl11.rows.size(), usual.rows.size()) << gl11.errors;
    EXPECT_EQ(gl11.exitCode, 0) << gl11.errors;
    EXPECT_EQ(gl11.errors.find(kRefused), std::string::npos) << gl11.errors;
    int largest = 0;
    for (size_t i = 0; i < usual.rows.size(); ++i) largest = std::max(largest, std::abs(usual.rows[i] - gl11.rows[i]));
    EXPECT_LE(largest, 4) << "every channel within 4";
    EXPECT_GT(CountLit(gl11.rows), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Gl11WindowSlowTest,
    ::testing::Values(Gl11Case{"window", {"-w"}, 0, 0, 640, 480, 0, 0, 1.0},
                      Gl11Case{"fullscreen_sharp", {}, 0, 0, 1920, 1080, 240, 0, 2.25},
                      Gl11Case{"fullscreen_integer", {"--scaling", "integer"}, 0, 0, 1920, 1080, 320, 60, 2.0},
                      Gl11Case{"smooth", {"-w", "--window-size", "1000x700", "--scaling", "smooth"}, 0, 0, 1000, 700,
                               33, 0, 1.4583},
                      Gl11Case{"small", {"-w", "--window-size", "320x240"}, 0, 0, 320, 240, 0, 0, 0.5},
                      Gl11Case{"shrunk", {"-w"}, 400, 300, 400, 300, 0, 0, 0.625}),
    ::testing::PrintToStringParamName());

}  // namespace
