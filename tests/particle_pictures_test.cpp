// The seven shapes and a morph between two of them as the particle scene shows
// them: 15 units in front of the eye, glowing sprites of half-size 0.4 added up
// at half strength. Set QUENMAR_PICTURE_DIR to keep each frame as a PNG.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "particles/morph.h"
#include "particles/random_sequence.h"
#include "particles/shape_generators.h"
#include "particles/word_mark.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "base/tick_source.h"

namespace {

// A soft round glow, black at the rim, as the sprite picture is.
GLuint MakeGlowTexture() {
    constexpr int kSize = 64;
    std::vector<unsigned char> texels(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The half texel measures from texel centres, so the glow is symmetric: column 0 gives
            // (0.5 - 32) / 32 = -0.984 and column 63 gives +0.984.
            const double dx = (x + 0.5 - kSize / 2.0) / (kSize / 2.0);
            const double dy = (y + 0.5 - kSize / 2.0) / (kSize / 2.0);
            // The corners lie about 1.39 from the middle, where 1 - distance is negative. Without
            // the clamp to 0 the squaring below would turn that into light outside the rim.
            const double fall = std::fmax(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
            const auto v = static_cast<unsigned char>(255.0 * fall * fall);
            unsigned char* t = &texels[static_cast<size_t>((y * kSize + x) * 3)];
            t[0] = static_cast<unsigned char>(v * 0.8);
            t[1] = static_cast<unsigned char>(v * 0.9);
            t[2] = v;
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only level 0 is uploaded. GL's initial minifying filter expects mipmaps, and with it the
    // texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kSize, kSize, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return name;
}

class ParticlePicturesTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // With the manual ticks, time moves on only where DrawMorphFrame advances it, so the
        // number of steps does not depend on how fast the machine draws.
        UseManualTickSource(1000);
        glow = MakeGlowTexture();
        // The ring in the order the scene builds it: the word-mark first.
        ASSERT_EQ(MakeWordMark(&ring[6]), 0);
        ResetRandomSequence();
        MakeRandomCloud(&ring[0], 289, 20);
        MakeSphere(&ring[1], 18, 17, 4.0f);
        MakeCylinder(&ring[2], 12, 12, 1.0f, 2.0f, 2.5f);
        MakeCircle(&ring[3], 288, 5.0f);
        MakePlaneGrid(&ring[4], 17, 17, 0.7f);
        MakeBoxGrid(&ring[5], 6, 8, 6, 0.7f);
    }
    void TearDown() override {
        // The morph goes before the ring, since StartMorph was given pointers to the ring's point
        // sets.
        FreeMorph(&morph);
        for (PointSet& s : ring) FreePointSet(&s);
        glDeleteTextures(1, &glow);
        // Blending goes back to GL's initial state, disabled with GL_ONE and GL_ZERO.
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        UseSystemTickSource();
    }

    // Morphs from `from` to `to` for `steps` of the scene's 180 and draws the frame.
    int DrawMorphFrame(int from, int to, int steps, float xAngle, float yAngle) {
        // A test may call this several times, so the morph of the last call is released first. The
        // step count, texture and sprite size are then set anew before StartMorph.
        FreeMorph(&morph);
        morph.stepCount = 180;
        morph.texture = glow;
        morph.spriteSize = 0.4f;
        // -1 cannot equal a requested step count, so the callers that compare the result fail
        // here.
        if (StartMorph(&morph, &ring[from], &ring[to]) != 0) return -1;
        // This loop draws steps - 1 frames and the kept frame below is the last one: 179 + 1 for
        // 180. Each draw comes 40 ticks after the one before, and the returned stepsTaken shows
        // whether each of them took one step.
        for (int k = 0; k < steps - 1; ++k) {
            AdvanceManualTicks(40);
            DrawMorph(&morph);  // drawn, then cleared away before the frame that is kept
        }
        AdvanceManualTicks(40);
        glClear(GL_COLOR_BUFFER_BIT);
        glPushMatrix();
        glLoadIdentity();
        // GL applies these to the points in reverse order: the turn about y, the turn about x,
        // then the move away. The shape therefore turns about its own middle and not about the
        // eye.
        glTranslatef(0.0f, 0.0f, -15.0f);
        glRotatef(xAngle, 1.0f, 0.0f, 0.0f);
        glRotatef(yAngle, 0.0f, 1.0f, 0.0f);
        // Colours are clamped to 1 in drawing, so 8.0 acts as full green and blue. The alpha of
        // 0.5 is the half strength.
        glColor4f(1.0f, 8.0f, 8.0f, 0.5f);
        DrawMorph(&morph);
        glPopMatrix();
        return morph.stepsTaken;
    }

    // Without the variable nothing is written and the checks stand alone. With it, a picture that
    // cannot be saved fails the test.
    void Keep(const std::string& name) {
        const char* dir = std::getenv("QUENMAR_PICTURE_DIR");
        if (dir == nullptr) return;
        EXPECT_TRUE(SaveFramePng(std::string(dir) + "/" + name + ".png"));
    }

    PointSet ring[7] = {};
    Morph morph = {};
    GLuint glow = 0;
};

// Lit pixels of the frame and their extent, in window pixels.
struct Extent {
    // The extent starts inside out, so the first lit pixel sets all four sides. A black frame
    // keeps left at 640 and right at -1, with lit at 0.
    int lit = 0, left = 640, right = -1, bottom = 480, top = -1;
};

Extent Measure() {
    const std::vector<unsigned char> frame = ReadFrame();
    Extent e;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const unsigned char* p = &frame[static_cast<size_t>((y * 640 + x) * 3)];
            // One channel of 16 or more is enough to count as lit; the faint outer part of a glow
            // is left out of the extent.
            if (p[0] < 16 && p[1] < 16 && p[2] < 16) continue;
            ++e.lit;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.bottom = std::min(e.bottom, y);
            e.top = std::max(e.top, y);
        }
    }
    return e;
}

TEST_F(ParticlePicturesTest, EachShapeOfTheRingReachedAndHeld) {
    const struct {
        const char* name;
        int from, to;
        float xAngle, yAngle;
        int minLit;
    } shapes[] = {
        {"shape0_cloud", 6, 0, 20, 30, 8000},   {"shape1_sphere", 0, 1, 20, 30, 8000},
        {"shape2_cylinder", 1, 2, 20, 30, 8000}, {"shape3_circle", 2, 3, 20, 30, 5000},
        {"shape4_plane", 3, 4, 20, 30, 8000},   {"shape5_box", 4, 5, 20, 30, 8000},
        {"shape6_wordmark", 5, 6, 270, 0, 8000},
    };
    // Each row starts from the shape before it in the ring, and the cloud starts from shape 6, so
    // the wrap round is covered too. The circle has a lower minimum because a thin ring covers
    // fewer pixels.
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(DrawMorphFrame(s.from, s.to, 180, s.xAngle, s.yAngle), 180);
        const Extent e = Measure();
        EXPECT_GT(e.lit, s.minLit);
        Keep(s.name);
    }
}

TEST_F(ParticlePicturesTest, TheCircleIsARingAboutTheMiddleOfTheView) {
    DrawMorphFrame(2, 3, 180, 0, 0);  // face on
    const Extent e = Measure();
    EXPECT_NEAR((e.left + e.right) / 2.0, 320.0, 4.0);
    EXPECT_NEAR((e.bottom + e.top) / 2.0, 240.0, 4.0);
    // An extent alone could not tell a ring from a filled disc. With radius 5 and sprites of
    // half-size 0.4, no glow reaches the middle of the view.
    const Rgb middle = ReadPixel(320, 240);
    EXPECT_LT(middle.r + middle.g + middle.b, 30);
}

TEST_F(ParticlePicturesTest, TheWordMarkFillsTheWidthOfTheView) {
    // Turning by 270 degrees about x carries a point's z to the view's y, which stands the
    // word-mark up to face the eye.
    DrawMorphFrame(5, 6, 180, 270, 0);
    const Extent e = Measure();
    EXPECT_LT(e.left, 40);
    EXPECT_GT(e.right, 600);
    EXPECT_GT(e.bottom, 150) << "a low band in the middle of the view";
    EXPECT_LT(e.top, 330);
}

TEST_F(ParticlePicturesTest, HalfwayBetweenTwoShapes) {
    // 90 of the 180 steps leave the points midway. The return value confirms the morph was caught
    // there and had not run on to its target.
    ASSERT_EQ(DrawMorphFrame(0, 1, 90, 20, 30), 90);
    EXPECT_GT(Measure().lit, 8000);
    Keep("morph0to1_step90");
    ASSERT_EQ(DrawMorphFrame(5, 6, 90, 270, 0), 90);
    EXPECT_GT(Measure().lit, 8000);
    Keep("morph5to6_step90");
}

}  // namespace
