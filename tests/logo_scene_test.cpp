#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "timeline/show_driver.h"
#include "assets/asset_loader.h"
#include "assets/pixel_image.h"
#include "particles/morph.h"
#include "render/screen_quad.h"
#include "support/gl_feedback.h"
#include "support/scene_fixture.h"
#include "support/sixty_fps.h"
#include "support/pixels.h"
#include "timeline/colour_fader.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"
#include "base/tick_source.h"

namespace {

constexpr uint32_t kStart = 70000;

// Advance() gives the ms since the flash started of the next 60 fps frame.
class LogoSceneTest : public SceneTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_EQ(StartShowAt(kStart), 0);
        // As the sequencer does on the frame on which the credits end.
        StartLogoFader();
        ASSERT_EQ(SetupParticleScene(), 0);
    }

    static int Frame() { return SceneTest::Frame(LogoScene); }
};

// The alphas of the polygons in drawing order, each run of equal alphas once,
// with the number of polygons in it.
struct AlphaRun {
    float alpha;
    int polygons;
};

std::vector<AlphaRun> AlphaRunsOf(const std::vector<FeedbackPrimitive>& primitives) {
    std::vector<AlphaRun> runs;
    for (const FeedbackPrimitive& p : primitives) {
        if (p.point || p.vertices.empty()) continue;
        const float a = p.vertices.front().a;
        if (runs.empty() || std::fabs(runs.back().alpha - a) > 1e-4f) runs.push_back({a, 0});
        ++runs.back().polygons;
    }
    return runs;
}

std::vector<float> AlphaRuns(const std::vector<FeedbackPrimitive>& primitives) {
    std::vector<float> alphas;
    for (const AlphaRun& run : AlphaRunsOf(primitives)) alphas.push_back(run.alpha);
    return alphas;
}

TEST_F(LogoSceneTest, RisingHalfDrawsOnlyTheFlash) {
    while (Advance() < 2984) {
        ASSERT_EQ(Frame(), 0);
        ASSERT_EQ(LogoBackgroundAlpha(), 0.0f);
        // The particle scene is not run: nothing of it moves.
        ASSERT_EQ(ParticleSceneView().xAngle, 0.0f);
        ASSERT_EQ(ParticleSceneView().pulse, 0.0f);
        ASSERT_EQ(ParticleSceneView().morph.stepsTaken, 0);
        if (elapsed % 500 < 17) {
            SCOPED_TRACE(elapsed);
            const float* c = LogoFader()->colour;
            // One flat colour over the viewport, the bands black.
            for (int x : {0, 200, 400, 639}) {
                for (int y : {72, 240, 407}) {
                    const Rgb p = ReadPixel(x, y);
                    EXPECT_NEAR(p.r, std::fmin(c[0], 1.0f) * 255, 1.5);
                    EXPECT_NEAR(p.g, std::fmin(c[1], 1.0f) * 255, 1.5);
                    EXPECT_NEAR(p.b, std::fmin(c[2], 1.0f) * 255, 1.5);
                }
            }
            EXPECT_EQ(ReadPixel(320, 30).g, 0);
            EXPECT_EQ(ReadPixel(320, 450).g, 0);
        }
    }
    // Near the peak, pale green: with a step every 50 ms, 59 of the 75 rising
    // steps happen, so the flash peaks short of its target.
    EXPECT_NEAR(LogoFader()->colour[1], 59 * 2.0f / 150, 1e-5f);
    EXPECT_GT(ReadPixel(320, 240).g, 190);
}

TEST_F(LogoSceneTest, FallingHalfDrawsBackgroundLogoParticlesThenFlash) {
    while (Advance() < 3000) Frame();
    ASSERT_EQ(elapsed, 3000u);
    // The first falling frame: a flash step is due, the layer comes in at 0.1.
    Frame();
    EXPECT_FLOAT_EQ(LogoBackgroundAlpha(), 0.1f);
    EXPECT_EQ(ParticleSceneView().xAngle, 2.0f);
    EXPECT_EQ(ParticleSceneView().morph.stepsTaken, 1);

    // Once the layer is past 1 both backgrounds come at alpha 1, before the
    // sprites, and the flash last. (Read back half a second on: Mesa's software
    // driver can leak a block when feedback mode meets the first frames of the
    // sprites.)
    while (Advance() < 3500) Frame();
    const size_t quadPolygons = CaptureFeedback([] { DrawScreenQuad(assets.backgroundTexture, 0.0f, 0.0f); }).size();
    const size_t logoPolygons = CaptureFeedback([] { DrawBitmap(&assets.sceneLogo, 380, 170, 256, 128); }).size();
    ASSERT_GT(logoPolygons, 0u);
    const std::vector<AlphaRun> runs = AlphaRunsOf(CaptureFeedback([this] { Frame(); }));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].alpha, 1.0f);  // the extra layer, clamped, the scene logo and the background
    EXPECT_EQ(static_cast<size_t>(runs[0].polygons), 2 * quadPolygons + logoPolygons);
    EXPECT_EQ(runs[1].alpha, 0.5f);  // the sprites
    EXPECT_FLOAT_EQ(runs[2].alpha, 0.3f);  // the flash on top

    while (Advance() < 4000) Frame();
    Frame();
    EXPECT_GT(LogoBackgroundAlpha(), 1.0f);
    const std::vector<unsigned char> frame = ReadFrame();
    EXPECT_GT(CountLitPixels(frame), 640 * 300);
}

TEST_F(LogoSceneTest, LayerBrightensOncePerFallingFlashStep) {
    int steps = 0;
    while (true) {
        Advance();
        const float before[3] = {LogoFader()->colour[0], LogoFader()->colour[1], LogoFader()->colour[2]};
        const float alphaBefore = LogoBackgroundAlpha();
        const int finished = Frame();
        if (finished != 0) break;
        const bool stepped = LogoFader()->colour[1] != before[1];
        const bool falling = elapsed >= 3000;
        SCOPED_TRACE(elapsed);
        if (falling && stepped) {
            ASSERT_LT(LogoFader()->colour[1], before[1]);
            ASSERT_FLOAT_EQ(LogoBackgroundAlpha(), alphaBefore + 0.1f);
            ++steps;
        } else {
            ASSERT_EQ(LogoBackgroundAlpha(), alphaBefore);
        }
        (void)before[0];
        (void)before[2];
    }
    EXPECT_EQ(elapsed, 6000u);
    // A step every third frame of 50 ms: 3000 ms of falling flash.
    EXPECT_EQ(steps, 60);
    EXPECT_NEAR(LogoBackgroundAlpha(), 0.1 * (steps + 1), 1e-4);
}

TEST_F(LogoSceneTest, LastFrameDrawsBackgroundAndParticlesButNoFlash) {
    GLint before = 0, depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    while (Advance() < 6000) {
        ASSERT_EQ(Frame(), 0) << elapsed;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        ASSERT_EQ(depth, before) << elapsed;
    }
    int result = -1;
    const std::vector<float> runs = AlphaRuns(CaptureFeedback([&] { result = Frame(); }));
    EXPECT_EQ(result, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, before);
    // Both backgrounds clamp to alpha 1, then the sprites; no 0.3 flash.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], 1.0f);
    EXPECT_EQ(runs[1], 0.5f);
}

}  // namespace
