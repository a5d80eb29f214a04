// The sharp scaling's one-pass quad against the two copies it replaces (the
// picture enlarged by the whole factor with nearest texels into a framebuffer,
// then filtered linearly to its place): every channel within 4, on a picture
// of noise, whose every pixel is a seam.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/desktop/picture_scaling.h"
#include "platform/picture_fit.h"
#include "platform/sdl/show_picture.h"
#include "support/gl_test_context.h"

namespace {

// MakeColourFramebuffer fills in both names. There is no destructor, so the function that made a
// Frame must delete the framebuffer and the renderbuffer itself.
struct Frame {
    unsigned framebuffer = 0, colour = 0;
};

// Reads from whichever framebuffer is bound for reading, so callers bind theirs first. Rows of
// four-byte pixels are multiples of 4 long, so the pack alignment adds no padding and the vector's
// size is exact.
std::vector<uint8_t> ReadFrame(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Today's two copies, by hand.
std::vector<uint8_t> TwoCopies(int width, int height) {
    const FramebufferCalls& gl = ShowPictureCalls();
    const PictureRect to = FitPicture(640, 480, width, height, Scaling::kSharp);
    const int factor = WholeScaleFactor(640, 480, to.width, to.height);
    Frame enlarged, frame;
    EXPECT_EQ(MakeColourFramebuffer(640 * factor, 480 * factor, &enlarged.framebuffer, &enlarged.colour), 0);
    EXPECT_EQ(MakeColourFramebuffer(width, height, &frame.framebuffer, &frame.colour), 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, ShowPictureFramebuffer());
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, enlarged.framebuffer);
    // Nearest turns each picture pixel into a solid block of factor by factor, so the linear copy
    // below blends only where blocks meet. A single linear copy would blur across whole pixels.
    gl.blitFramebuffer(0, 0, 640, 480, 0, 0, 640 * factor, 480 * factor, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, enlarged.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.framebuffer);
    gl.blitFramebuffer(0, 0, 640 * factor, 480 * factor, to.x, to.y, to.x + to.width, to.y + to.height,
                       GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Binds for reading as well as drawing: until here the read side is still the enlarged
    // picture, and ReadFrame would return that.
    gl.bindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
    std::vector<uint8_t> pixels = ReadFrame(width, height);
    gl.deleteFramebuffers(1, &enlarged.framebuffer);
    gl.deleteRenderbuffers(1, &enlarged.colour);
    gl.deleteFramebuffers(1, &frame.framebuffer);
    gl.deleteRenderbuffers(1, &frame.colour);
    return pixels;
}

std::vector<uint8_t> OnePass(int width, int height) {
    Frame frame;
    EXPECT_EQ(MakeColourFramebuffer(width, height, &frame.framebuffer, &frame.colour), 0);
    // A fresh scaler for each size, so a program found below was made by this very call.
    PictureScaler scaler = {};
    scaler.scaling = Scaling::kSharp;
    ScaleShowPicture(&scaler, frame.framebuffer, width, height);
    const PictureRect to = FitPicture(640, 480, width, height, Scaling::kSharp);
    // An exact multiple needs no blended seams and is let off: a fit of 1920x1440 is 3 times
    // 640x480, while 1440x1080 leaves remainders of 160 and 120 and must use the quad.
    if (to.width % 640 != 0 || to.height % 480 != 0) {
        EXPECT_NE(scaler.sharp.program, 0u) << "the one-pass quad drew";
    }
    std::vector<uint8_t> pixels = ReadFrame(width, height);
    DropPictureScaler(&scaler);
    ShowPictureCalls().deleteFramebuffers(1, &frame.framebuffer);
    ShowPictureCalls().deleteRenderbuffers(1, &frame.colour);
    return pixels;
}

TEST_F(GlTest, SharpQuadIsTheTwoCopiesWithinFourAChannel) {
    std::mt19937 random(27);
    std::vector<uint8_t> noise(640 * 480 * 4);
    for (uint8_t& v : noise) v = static_cast<uint8_t>(random() & 0xff);
    // The raster position at the picture's corner, whatever the view.
    glViewport(0, 0, 640, 480);
    // Raster positions pass through both matrices; with identity in each, (-1, -1) is the
    // viewport's lower left corner.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2f(-1.0f, -1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // With texturing on, glDrawPixels would texture its fragments too and the noise would not
    // arrive unchanged.
    glDisable(GL_TEXTURE_2D);
    glDrawPixels(640, 480, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
    // Without this, both ways could agree on a blank picture and prove nothing.
    ASSERT_EQ(ReadFrame(640, 480), noise);
    const int sizes[][2] = {{1440, 1080}, {1920, 1080}, {2560, 1440}, {2560, 1600}, {800, 600}, {1000, 700}, {3840, 2160}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        const std::vector<uint8_t> before = TwoCopies(size[0], size[1]);
        // Deleting the bound framebuffer in TwoCopies puts the binding back to 0.
        BindShowPicture();
        const std::vector<uint8_t> after = OnePass(size[0], size[1]);
        BindShowPicture();
        ASSERT_EQ(before.size(), after.size());
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            // Every fourth byte is alpha, which is not compared.
            if (i % 4 == 3) continue;
            // The bytes are promoted to int before subtracting, so 3 - 7 gives -4 and a gap of 4,
            // with no wrap.
            const int gap = std::abs(before[i] - after[i]);
            worst = std::max(worst, gap);
            differing += gap != 0;
        }
        EXPECT_LE(worst, 4);
        std::printf("%dx%d: largest difference %d, %zu channels differ\n", size[0], size[1], worst, differing);
    }
}

}  // namespace
