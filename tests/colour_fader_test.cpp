/*
 * Checks the colour flash that rises from a starting colour towards a target and falls back, using
 * a manual clock and a real GL context. A test starts a fader, sets the tick, and calls DrawFader,
 * which returns 1 once the flash is over and 0 while it draws. What a flash draws is seen in three
 * ways: through the fader's record, through GL state noted by a content callback, and through
 * pixels read back. The two preset records outlive a single start, so they are reset around each
 * test.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "timeline/colour_fader.h"
#include "base/tick_source.h"

namespace {

// A start well away from zero, so that a timer which was really started cannot be mistaken for a
// zeroed one.
constexpr uint32_t kStart = 100000;

// DrawFader takes a plain function pointer with no user argument, so the callback can only report
// through these globals. They hold what the latest call saw; only the count is cleared between
// tests.
int contentCalls = 0;
GLfloat colourSeen[4];
GLboolean depthMaskSeen;
GLboolean texturingSeen;
GLint blendSeen[2];

// Reads the state from inside the draw, because DrawFader puts the current colour back before it
// returns and a later query would miss it.
void RecordingContent() {
    ++contentCalls;
    glGetFloatv(GL_CURRENT_COLOR, colourSeen);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMaskSeen);
    texturingSeen = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(GL_BLEND_SRC, &blendSeen[0]);
    glGetIntegerv(GL_BLEND_DST, &blendSeen[1]);
}

class ColourFaderTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        UseManualTickSource(kStart);
        ResetFaders();
        contentCalls = 0;
    }
    // A drawn flash leaves blending on and smooth shading set, so both are undone here for
    // whichever test runs next on the context.
    void TearDown() override {
        ResetFaders();
        UseSystemTickSource();
        glDisable(GL_BLEND);
        glShadeModel(GL_FLAT);
    }
};

struct PresetCase {
    const char* name;
    int (*start)();
    ColourFader* (*record)();
    // A channel may aim above 1: the steps for the credits' blue of 3 are 6/117 each, so 20 of
    // them already pass full intensity, long before the turn at 2350 ms.
    float target[3];
    float alpha;
    uint32_t duration;
    uint32_t half;
    // Change per 40 ms step. The target is to be reached in half the duration, hence the factor of
    // two: 4700 / 40 gives 117 whole steps, and 2 * 0.8 / 117 is 1.6 / 117.
    float delta[3];
};

TEST_F(ColourFaderTest, PresetsStartFromBlackWithTheirSteps) {
    const PresetCase cases[] = {
        {"credits", StartCreditsFader, CreditsFader, {0.8f, 0.8f, 3.0f}, 0.25f, 4700, 2350,
         {1.6f / 117, 1.6f / 117, 6.0f / 117}},
        {"logo", StartLogoFader, LogoFader, {0.5f, 1.0f, 0.5f}, 0.3f, 6000, 3000,
         {1.0f / 150, 2.0f / 150, 1.0f / 150}},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColourFader* fader = c.record();
        fader->colour[0] = fader->colour[1] = fader->colour[2] = 0.7f;  // what a previous flash left
        EXPECT_EQ(c.start(), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fader->colour[i], 0.0f);
            EXPECT_EQ(fader->target[i], c.target[i]);
            EXPECT_FLOAT_EQ(fader->delta[i], c.delta[i]);
        }
        EXPECT_EQ(fader->alpha, c.alpha);
        EXPECT_EQ(fader->duration, c.duration);
        EXPECT_EQ(fader->started, 1);
        EXPECT_EQ(fader->phaseTimer.start, kStart);
        EXPECT_EQ(fader->phaseTimer.interval, c.half);
        EXPECT_EQ(fader->stepTimer.start, kStart);
        EXPECT_EQ(fader->stepTimer.interval, 40u);
    }
}

// Unlike the presets, StartFader begins from whatever colour the record holds, and the step covers
// only the distance left: from 0.5 to 1 that is 2 * (1 - 0.5) / 25. A target below the colour
// gives a negative step.
TEST_F(ColourFaderTest, StartFaderKeepsTheColourAndRejectsNull) {
    EXPECT_EQ(StartFader(nullptr), 1);
    ColourFader fader = {};
    fader.colour[0] = 0.5f;
    fader.target[0] = 1.0f;
    fader.target[1] = -0.5f;
    fader.duration = 1030;  // 25 steps, the remainder dropped; half 515
    EXPECT_EQ(StartFader(&fader), 0);
    EXPECT_EQ(fader.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(fader.delta[0], 2.0f * 0.5f / 25);
    EXPECT_FLOAT_EQ(fader.delta[1], 2.0f * -0.5f / 25);
    EXPECT_EQ(fader.delta[2], 0.0f);
    EXPECT_EQ(fader.phaseTimer.interval, 515u);
}

TEST_F(ColourFaderTest, NeverStartedFaderIsFinishedAndDrawsNothing) {
    // Ticks 0 and 1 lie on or beside the zero start time of an empty record, where its age is
    // smallest; kStart lies far from it.
    for (uint32_t now : {0u, 1u, kStart}) {
        SCOPED_TRACE(now);
        SetManualTicks(now);
        ColourFader fader = {};
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(DrawFader(&fader, RecordingContent), 1);
        EXPECT_EQ(DrawFader(&fader, nullptr), 1);
        EXPECT_EQ(contentCalls, 0);
        EXPECT_EQ(CountLitPixels(ReadFrame()), 0);
        // Comparing the whole record shows that drawing a fader that was never started does not
        // start its timers either.
        const ColourFader zero = {};
        EXPECT_EQ(std::memcmp(&fader, &zero, sizeof fader), 0);
    }
}

// The duration is an exclusive end: age 4699 still draws, age 4700 does not.
TEST_F(ColourFaderTest, FrameOnWhichTheAgeReachesTheDurationDrawsNothing) {
    StartCreditsFader();
    ColourFader* fader = CreditsFader();
    SetManualTicks(kStart + 4699);
    EXPECT_EQ(DrawFader(fader, RecordingContent), 0);
    EXPECT_EQ(contentCalls, 1);

    // The step timer is due again here, yet nothing changes.
    SetManualTicks(kStart + 4700 + 40);
    const ColourFader before = *fader;
    SetManualTicks(kStart + 4700);
    EXPECT_EQ(DrawFader(fader, RecordingContent), 1);
    EXPECT_EQ(contentCalls, 1);
    EXPECT_EQ(std::memcmp(fader, &before, sizeof before), 0);
    // The step timer last restarted at 4699 and is long overdue by now, so an unchanged record
    // means a finished fader returns before it takes any step.
    SetManualTicks(kStart + 9000);
    EXPECT_EQ(DrawFader(fader, nullptr), 1);
    EXPECT_EQ(std::memcmp(fader, &before, sizeof before), 0);
}

TEST_F(ColourFaderTest, StepsRiseThenFallOnePerDueFrame) {
    StartLogoFader();
    ColourFader* fader = LogoFader();
    const float d[3] = {fader->delta[0], fader->delta[1], fader->delta[2]};
    struct Frame {
        uint32_t at;
        float green;  // in units of the green delta
    };
    const Frame frames[] = {
        {0, 0},      // the step timer was just started
        {39, 0},
        {40, 1},
        {40, 1},     // a second call at the same time takes no step
        {79, 1},     // the timer restarted at 40
        {80, 2},
        {500, 3},    // late: one step only, nothing made up
        {2999, 4},
        {3000, 4},   // due at 539 + 40: falling now, but the timer restarted at 2999
        {3039, 3},
        {3100, 2},
    };
    // Built up by the same additions as the fader's own colour, one delta at a time, so the floats
    // can be compared exactly; a product such as 4 * d might round differently.
    float expected[3] = {0, 0, 0};
    float steps = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.at);
        SetManualTicks(kStart + f.at);
        EXPECT_EQ(DrawFader(fader, RecordingContent), 0);
        if (f.green != steps) {
            const float sign = f.green > steps ? 1.0f : -1.0f;
            for (int i = 0; i < 3; ++i) expected[i] += sign * d[i];
            steps = f.green;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fader->colour[i], expected[i]);
        // The content already sees the new colour, so the step is taken before the drawing, on the
        // same frame.
        EXPECT_EQ(colourSeen[1], expected[1]);
        EXPECT_EQ(colourSeen[3], 0.3f);
    }
}

// A new start resets the colour and the phase timer but leaves a running step timer alone, so the
// first step can come sooner than 40 ms after the start.
TEST_F(ColourFaderTest, RestartKeepsTheRunningStepTimer) {
    StartCreditsFader();
    ColourFader* fader = CreditsFader();
    SetManualTicks(kStart + 4690);
    DrawFader(fader, nullptr);  // steps and restarts the step timer at 4690
    SetManualTicks(kStart + 4725);
    EXPECT_EQ(DrawFader(fader, nullptr), 1);
    StartCreditsFader();
    EXPECT_EQ(fader->started, 1);
    EXPECT_EQ(fader->stepTimer.start, kStart + 4690);
    EXPECT_EQ(fader->phaseTimer.start, kStart + 4725);

    // The new flash's first step comes 5 ms after its start.
    SetManualTicks(kStart + 4730);
    EXPECT_EQ(DrawFader(fader, nullptr), 0);
    EXPECT_FLOAT_EQ(fader->colour[2], 6.0f / 117);
    EXPECT_EQ(fader->stepTimer.start, kStart + 4730);
}

TEST_F(ColourFaderTest, BuiltInQuadIsUntexturedAndCoversTheView) {
    // A bound black texture would blacken a textured quad.
    GLuint black = 0;
    const unsigned char texel[4] = {0, 0, 0, 0};
    glGenTextures(1, &black);
    glBindTexture(GL_TEXTURE_2D, black);
    // A single texel is a complete mipmap chain, so the texture works with GL's default minifying
    // filter. Under the default modulate mode its black would multiply any colour to black.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    glEnable(GL_TEXTURE_2D);
    StartLogoFader();
    ColourFader* fader = LogoFader();
    // Visits 40, 80 and so on to 2960, one due step each, which makes 74 and stops short of the
    // turn at 3000.
    for (uint32_t t = 40; t < 3000; t += 40) {
        SetManualTicks(kStart + t);
        // The quad is added to what is already there, so without a clear each frame the colours
        // would pile up and the pixels would not match the last step alone.
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0, 0, -15);  // where the logo scene puts it
        EXPECT_EQ(DrawFader(fader, nullptr), 0);
    }
    // 74 rising steps: near the target (0.5, 1, 0.5), added at full weight.
    EXPECT_NEAR(fader->colour[1], 74.0f * 2 / 150, 1e-5f);
    // Both side edges and the first and last rows of the picture, which is rows 72 to 407 of 480,
    // with the centre between them.
    for (int x : {0, 320, 639}) {
        for (int y : {72, 240, 407}) {
            const Rgb p = ReadPixel(x, y);
            EXPECT_NEAR(p.r, fader->colour[0] * 255, 1.5) << x << "," << y;
            EXPECT_NEAR(p.g, fader->colour[1] * 255, 1.5) << x << "," << y;
            EXPECT_NEAR(p.b, fader->colour[2] * 255, 1.5) << x << "," << y;
        }
    }
    // Nothing in the letterbox bands.
    EXPECT_EQ(ReadPixel(320, 20).g, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), black);
    glDeleteTextures(1, &black);
    glLoadIdentity();
}

struct LeftStateCase {
    const char* name;
    void (*content)();
    bool texturingBefore;
};

TEST_F(ColourFaderTest, LeavesDepthWritesBlendingAndShadeModel) {
    const LeftStateCase cases[] = {
        {"built-in quad, texturing on", nullptr, true},
        {"built-in quad, texturing off", nullptr, false},
        {"content, texturing on", RecordingContent, true},
        {"content, texturing off", RecordingContent, false},
    };
    for (const LeftStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A restart would keep the step timer the previous case left at kStart + 40, and then no
        // step would be due at that tick. The reset gives each case exactly one step.
        ResetFaders();
        SetManualTicks(kStart);
        StartCreditsFader();
        SetManualTicks(kStart + 40);
        if (c.texturingBefore) {
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        // Depth writes, blending, its factors and the shade model are set to the opposite of what
        // DrawFader leaves, so the checks below cannot pass by chance. The colour, matrix and
        // texturing get recognisable values because those must come back unchanged.
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
        glShadeModel(GL_FLAT);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        contentCalls = 0;

        EXPECT_EQ(DrawFader(CreditsFader(), c.content), 0);

        if (c.content != nullptr) {
            EXPECT_EQ(contentCalls, 1);
            EXPECT_EQ(texturingSeen, c.texturingBefore ? GL_TRUE : GL_FALSE);
            EXPECT_EQ(depthMaskSeen, GL_FALSE);
            EXPECT_EQ(blendSeen[0], GL_ONE);
            EXPECT_EQ(blendSeen[1], GL_ONE);
            EXPECT_FLOAT_EQ(colourSeen[2], 6.0f / 117);
            EXPECT_EQ(colourSeen[3], 0.25f);
        }
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_ONE);
        glGetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(value, GL_ONE);
        glGetIntegerv(GL_SHADE_MODEL, &value);
        EXPECT_EQ(value, GL_SMOOTH);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.texturingBefore ? GL_TRUE : GL_FALSE);
        GLfloat colour[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 0.1f);
        EXPECT_EQ(colour[3], 0.4f);
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        GLfloat m[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // GL stores matrices by column, so elements 12 and 14 are the x and z of the translation
        // set above.
        EXPECT_EQ(m[12], 1.0f);
        EXPECT_EQ(m[14], 3.0f);
    }
    // The last case ends with texturing off and the matrix moved, so both are put back for the
    // tests that follow.
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
}

}  // namespace
