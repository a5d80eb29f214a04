#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "timeline/show_driver.h"
#include "assets/asset_loader.h"
#include "particles/morph.h"
#include "particles/point_set.h"
#include "particles/word_mark.h"
#include "support/cheap_frames.h"
#include "support/gl_feedback.h"
#include "support/scene_fixture.h"
#include "support/sixty_fps.h"
#include "support/pixels.h"
#include "timeline/particle_scene.h"
#include "base/tick_source.h"

namespace {

constexpr uint32_t kStart = 90000;

class ParticleSceneTest : public SceneTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_EQ(StartShowAt(kStart), 0);
    }

    static int Frame() { return SceneTest::Frame(ParticleScene); }
};

TEST_F(ParticleSceneTest, SetupBuildsTheRingAndStartsTheFirstMorph) {
    const ParticleSceneState& scene = ParticleSceneView();
    EXPECT_EQ(scene.ringIndex, 1);
    ASSERT_EQ(SetupParticleScene(), 0);
    const int32_t counts[kShapeRingSize] = {289, 290, 287, 288, 289, 287, 282};
    for (int k = 0; k < kShapeRingSize; ++k) EXPECT_EQ(scene.ring[k].count, counts[k]) << k;
    EXPECT_EQ(std::memcmp(scene.ring[6].points, wordMarkPoints.data(), 282 * sizeof(Point3)), 0);

    const Morph& morph = scene.morph;
    EXPECT_EQ(morph.source, &scene.ring[0]);
    EXPECT_EQ(morph.target, &scene.ring[1]);
    EXPECT_EQ(morph.stepCount, 180);
    EXPECT_EQ(morph.stepsTaken, 0);
    EXPECT_NE(morph.texture, 0u);
    EXPECT_EQ(morph.texture, assets.particleTexture);
    EXPECT_EQ(morph.spriteSize, 0.4f);
    EXPECT_EQ(scene.ringIndex, 1);
    EXPECT_EQ(scene.finished, 0);
    EXPECT_EQ(scene.xAngle, 0.0f);
    EXPECT_EQ(scene.yAngle, 0.0f);
}

TEST_F(ParticleSceneTest, PulseAndRotationSwingOnTheirTimer) {
    ASSERT_EQ(SetupParticleScene(), 0);
    DrawEightPixelFrames();  // state only
    struct Step {
        float pulse, yAngle;
    };
    std::vector<Step> steps;
    float x = 0, pulse = 0, y = 0;
    while (steps.size() < 161 + 2 * 308) {
        Advance();
        ASSERT_EQ(Frame(), 0);
        if (ParticleSceneView().xAngle == x) {
            // No step on this frame: nothing moved.
            ASSERT_EQ(ParticleSceneView().pulse, pulse);
            ASSERT_EQ(ParticleSceneView().yAngle, y);
            continue;
        }
        ASSERT_EQ(ParticleSceneView().xAngle, x + 2.0f);
        x = ParticleSceneView().xAngle;
        pulse = ParticleSceneView().pulse;
        y = ParticleSceneView().yAngle;
        steps.push_back({pulse, y});
    }
    // One step per 40 ms timer, restarted at the step: every third 60 fps frame.
    EXPECT_EQ(elapsed, 50u * steps.size());

    // The first rise: 161 steps up to 161 degrees, the turning step still rising.
    EXPECT_EQ(steps[160].yAngle, 161.0f);
    EXPECT_NEAR(steps[160].pulse, 0.04025f, 1e-5f);
    EXPECT_EQ(steps[161].yAngle, 160.0f);
    // Then 154 steps each way between about 0.00175 and 0.04025, 7 and 161 degrees.
    float lowest = 1, highest = 0, lowAngle = 1000, highAngle = 0;
    for (size_t i = 161; i < steps.size(); ++i) {
        lowest = std::min(lowest, steps[i].pulse);
        highest = std::max(highest, steps[i].pulse);
        lowAngle = std::min(lowAngle, steps[i].yAngle);
        highAngle = std::max(highAngle, steps[i].yAngle);
    }
    EXPECT_NEAR(lowest, 0.00175f, 1e-5f);
    EXPECT_NEAR(highest, 0.04025f, 1e-5f);
    EXPECT_EQ(lowAngle, 7.0f);
    EXPECT_EQ(highAngle, 161.0f);
    EXPECT_EQ(steps[160 + 154].yAngle, 7.0f);
    EXPECT_EQ(steps[160 + 308].yAngle, 161.0f);
    EXPECT_EQ(steps[160 + 462].yAngle, 7.0f);
    EXPECT_EQ(ParticleSceneView().xAngle, 2.0f * static_cast<float>(steps.size()));
}

TEST_F(ParticleSceneTest, BackgroundTextureWindowIsCroppedByThePulse) {
    ASSERT_EQ(SetupParticleScene(), 0);
    for (int frame = 0; frame < 300; ++frame) {
        Advance();
        if (frame % 50 != 0) {
            Frame();
            continue;
        }
        float pulse = -1;
        const std::vector<FeedbackPrimitive> drawn = CaptureFeedback([&] {
            Frame();
            pulse = ParticleSceneView().pulse;
        });
        SCOPED_TRACE(frame);
        // The background's polygons are the ones at full alpha; their top-left
        // corner (the quad's top edge lies on the viewport's) carries (pulse, 1 - pulse).
        float s = 2, t = -1, top = -1;
        for (const FeedbackPrimitive& p : drawn) {
            if (p.point || p.vertices.front().a != 1.0f) continue;
            for (const FeedbackVertex& v : p.vertices) {
                if (v.x < 0.5f && v.y > top) {
                    top = v.y;
                    s = v.s;
                    t = v.t;
                }
            }
        }
        EXPECT_NEAR(top, 408.0f, 0.01f);
        EXPECT_FLOAT_EQ(s, pulse);
        EXPECT_FLOAT_EQ(t, 1.0f - pulse);
    }
}

TEST_F(ParticleSceneTest, HoldsEachReachedShapeTenSecondsThenMorphsOn) {
    ASSERT_EQ(SetupParticleScene(), 0);
    DrawEightPixelFrames();  // state only
    uint32_t reachedAt = 0;
    int morphs = 0;
    while (morphs < 2) {
        Advance();
        const int heldBefore = ParticleSceneView().finished;
        const int ringBefore = ParticleSceneView().ringIndex;
        ASSERT_EQ(Frame(), 0);
        if (heldBefore == 0 && ParticleSceneView().finished == 1) {
            reachedAt = elapsed;
            EXPECT_EQ(ParticleSceneView().morph.stepsTaken, 180);
        }
        if (ParticleSceneView().ringIndex != ringBefore) {
            SCOPED_TRACE(morphs);
            // Counted from the first reached frame, not restarted by the later ones.
            EXPECT_GE(elapsed - reachedAt, 10000u);
            EXPECT_LT(elapsed - reachedAt, 10017u);
            EXPECT_EQ(ParticleSceneView().finished, 0);
            EXPECT_EQ(ParticleSceneView().morph.source, &ParticleSceneView().ring[ringBefore]);
            EXPECT_EQ(ParticleSceneView().morph.target, &ParticleSceneView().ring[ringBefore + 1]);
            EXPECT_EQ(ParticleSceneView().morph.stepsTaken, 0);
            EXPECT_EQ(ParticleSceneView().morph.stepCount, 180);
            ++morphs;
        }
    }
    EXPECT_EQ(ParticleSceneView().ringIndex, 3);
}

TEST_F(ParticleSceneTest, FailedRingStepReportsAndRetriesTheSameStep) {
    // Without the set-up the ring is empty: the idle morph reports finished,
    // and ten seconds on the step from shape 1 to shape 2 cannot start.
    GLint before = 0, depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    int result = 0;
    while (result == 0) {
        Advance();
        result = Frame();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        ASSERT_EQ(depth, before);
        ASSERT_LT(elapsed, 10100u);
    }
    EXPECT_EQ(result, 1);
    EXPECT_GE(elapsed, 10000u);
    EXPECT_EQ(ParticleSceneView().ringIndex, 1);
    EXPECT_EQ(ParticleSceneView().finished, 0);
    // The cleared morph lost its preset steps; the next attempt comes ten seconds on.
    EXPECT_EQ(ParticleSceneView().morph.stepCount, 0);
    Advance();
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(ParticleSceneView().finished, 1);
}

TEST_F(ParticleSceneTest, DrawsLogoBackgroundAndSprites) {
    ASSERT_EQ(SetupParticleScene(), 0);
    for (int frame = 0; frame < 200; ++frame) {
        Advance();
        Frame();
    }
    const std::vector<unsigned char> f = ReadFrame();
    EXPECT_GT(CountLitPixels(f), 640 * 300);
    // Nothing in the lower band (the second logo may pass the viewport's top edge).
    const std::vector<unsigned char> band(f.begin(), f.begin() + 640 * 72 * 3);
    EXPECT_EQ(CountLitPixels(band), 0);
    // 289 sprites of the cloud-to-sphere morph, two triangles each at most.
    size_t sprites = 0;
    for (const FeedbackPrimitive& p : CaptureFeedback([this] { Frame(); })) {
        if (!p.point && p.vertices.front().a == 0.5f) ++sprites;
    }
    EXPECT_GE(sprites, 250u);
    EXPECT_LE(sprites, 2u * 289u);
}

}  // namespace
