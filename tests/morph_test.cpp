/*
 * Checks the point sets and the morph that carries a swarm from one set to another in timed steps.
 * The point set tests need no GL; the morph tests share a fixture that supplies a hand-moved clock
 * and a projection wide enough to clip nothing. A typical test fills two sets, presets a step
 * count, calls StartMorph, then alternates moving the clock with calls to DrawMorph. What was
 * drawn is read back through GL feedback and compared with the morph's own points projected by
 * gluProject.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "particles/morph.h"
#include "particles/point_set.h"
#include "support/gl_feedback.h"
#include "support/gl_test_context.h"
#include "support/heap_in_use.h"
#include "support/pixels.h"
#include "base/tick_source.h"

namespace {

// ---- point sets ----

TEST(PointSetTest, AllocationCases) {
    // Counts of zero and below are refused with 1 and leave the set empty; a granted set comes
    // back with each point at the origin.
    const struct {
        int32_t count;
        int result;
    } cases[] = {{0, 1}, {-5, 1}, {1, 0}, {290, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        PointSet set = {};
        EXPECT_EQ(AllocPointSet(&set, c.count), c.result);
        if (c.result == 0) {
            ASSERT_EQ(set.count, c.count);
            ASSERT_NE(set.points, nullptr);
            for (int32_t i = 0; i < set.count; ++i) {
                EXPECT_EQ(set.points[i].x, 0.0f);
                EXPECT_EQ(set.points[i].y, 0.0f);
                EXPECT_EQ(set.points[i].z, 0.0f);
            }
        } else {
            EXPECT_EQ(set.count, 0);
            EXPECT_EQ(set.points, nullptr);
        }
        FreePointSet(&set);
    }
    EXPECT_EQ(AllocPointSet(nullptr, 5), 1);
}

// The refusal must come before the held block is touched. The same pointer and the value written
// at index 2 show that it was neither replaced nor cleared.
TEST(PointSetTest, ARefusedCountLeavesAHeldSetAsItWas) {
    PointSet set = {};
    ASSERT_EQ(AllocPointSet(&set, 4), 0);
    Point3* block = set.points;
    set.points[2] = {1, 2, 3};
    EXPECT_EQ(AllocPointSet(&set, 0), 1);
    EXPECT_EQ(set.count, 4);
    EXPECT_EQ(set.points, block);
    EXPECT_EQ(set.points[2].y, 2.0f);
    FreePointSet(&set);
}

// Freeing must reset both the count and the pointer, so that a second call finds an empty set
// instead of a stale block. An empty set and null are accepted too.
TEST(PointSetTest, FreeingLeavesTheSetEmptyAndIsHarmlessTwice) {
    PointSet set = {};
    FreePointSet(&set);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.points, nullptr);
    ASSERT_EQ(AllocPointSet(&set, 10), 0);
    FreePointSet(&set);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.points, nullptr);
    FreePointSet(&set);
    EXPECT_EQ(set.count, 0);
    FreePointSet(nullptr);
}

// ---- the morph ----

// A set of n distinct points, none at the origin; `shift` moves the whole set.
PointSet MakeSet(int32_t n, float shift) {
    // The caller owns the returned set, which stays empty if the allocation is refused. Even 290
    // points stay well inside the fixture's box: at shift 0, x runs from -7 to 7.45 and y from 5
    // down to -3.67.
    PointSet set = {};
    if (AllocPointSet(&set, n) != 0) return set;
    for (int32_t i = 0; i < n; ++i) {
        const auto f = static_cast<float>(i);
        set.points[i] = {0.05f * f - 7.0f + shift, 5.0f - 0.03f * f - shift, 1.0f + 0.01f * f + shift};
    }
    return set;
}

// Each test works on one morph and two sets that the fixture frees, so a test may stop at a failed
// ASSERT without leaking them.
class MorphTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // From here time moves only when a test moves it, so the frame on which a step falls due
        // is exact.
        UseManualTickSource(100000);
        // A box that holds every test point, so that feedback reports all that is drawn.
        glMatrixMode(GL_PROJECTION);
        // Paired with the pop in TearDown, so the wide box does not outlast the test.
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-20, 20, -20, 20, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        FreeMorph(&morph);
        FreePointSet(&source);
        FreePointSet(&target);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_BLEND);
        // These are GL's default factors. Drawing sprites leaves blending on, so it is put back
        // for the tests that follow.
        glBlendFunc(GL_ONE, GL_ZERO);
        UseSystemTickSource();
    }

    // Runs DrawMorph in feedback mode: its result, and the window positions drawn.
    int DrawAndCapture(std::vector<FeedbackPrimitive>* drawn) {
        // DrawMorph takes a due step before it draws, so the morph's points must be read after the
        // capture to match what was drawn.
        int finished = 0;
        *drawn = CaptureFeedback([&] { finished = DrawMorph(&morph); });
        return finished;
    }

    // The window positions of the particles with a non-zero step, in order.
    std::vector<std::array<double, 2>> VisibleParticles() const {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::vector<std::array<double, 2>> out;
        for (int32_t i = 0; i < morph.current.count; ++i) {
            const Point3 d = morph.delta.points[i];
            // Compared by value, so a step of -0 counts as zero just as +0 does. Only a particle
            // at rest on all three axes is left out.
            if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) continue;
            const Point3 p = morph.current.points[i];
            double x = 0, y = 0, z = 0;
            gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
            out.push_back({x, y});
        }
        return out;
    }

    // Feedback shows exactly the visible particles at their current positions.
    void ExpectDrawnAreTheVisible(const std::vector<FeedbackPrimitive>& drawn, size_t count) const {
        const auto visible = VisibleParticles();
        // The sizes are asserted first because the loop indexes both lists. Particles are matched
        // by position in the list, so the drawing order is checked as well.
        ASSERT_EQ(visible.size(), count);
        ASSERT_EQ(drawn.size(), count);
        for (size_t k = 0; k < count; ++k) {
            ASSERT_TRUE(drawn[k].point);
            EXPECT_NEAR(drawn[k].vertices[0].x, visible[k][0], 1e-3) << k;
            EXPECT_NEAR(drawn[k].vertices[0].y, visible[k][1], 1e-3) << k;
        }
    }

    // All zero at first, so TearDown can free the three whether or not the test filled them.
    Morph morph = {};
    PointSet source = {};
    PointSet target = {};
};

TEST_F(MorphTest, StartRefusesNullArgumentsAndChangesNothing) {
    source = MakeSet(5, 0);
    target = MakeSet(5, 1);
    // A marker value: StartMorph settles the step count, so finding 7 afterwards, with no source
    // and no timer interval, shows that the refusal came before any write.
    morph.stepCount = 7;
    EXPECT_EQ(StartMorph(nullptr, &source, &target), 1);
    EXPECT_EQ(StartMorph(&morph, nullptr, &target), 1);
    EXPECT_EQ(StartMorph(&morph, &source, nullptr), 1);
    EXPECT_EQ(morph.stepCount, 7);
    EXPECT_EQ(morph.current.count, 0);
    EXPECT_EQ(morph.source, nullptr);
    EXPECT_EQ(morph.stepTimer.interval, 0u);
}

TEST_F(MorphTest, TwoEmptySetsFailAndLeaveTheMorphIdle) {
    morph.stepCount = 180;
    morph.texture = 0;
    morph.spriteSize = 0.4f;
    // Both sets have a count of 0, so there is nothing to hold. Unlike a null argument, this
    // failure comes after the timer has started and clears the step count.
    EXPECT_EQ(StartMorph(&morph, &source, &target), 1);
    EXPECT_EQ(morph.stepCount, 0) << "the preset is cleared: a later start runs 300 steps";
    EXPECT_EQ(morph.source, nullptr);
    EXPECT_EQ(morph.spriteSize, 0.4f);
    EXPECT_EQ(morph.stepTimer.interval, 40u) << "the timer was already started";
    std::vector<FeedbackPrimitive> drawn;
    // Far more than the 40 ms interval, so a step would be due if the morph were running.
    AdvanceManualTicks(1000);
    EXPECT_EQ(DrawAndCapture(&drawn), 1);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(MorphTest, APresetStepCountIsKeptAndZeroStandsFor300) {
    source = MakeSet(3, 0);
    target = MakeSet(3, 2);
    const struct {
        int32_t preset, runs;
    } cases[] = {{0, 300}, {180, 180}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        FreeMorph(&morph);
        morph.stepCount = c.preset;
        for (int round = 0; round < 2; ++round) {  // the preset survives a restart
            ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
            EXPECT_EQ(morph.stepCount, c.runs);
            int steps = 0;
            int finished = 0;
            // The limit ends the loop even if the morph never reports that it has finished.
            while (finished == 0 && steps < 1000) {
                // Exactly one interval, so each call takes one step: a preset of 180 finishes on
                // the 180th call. The finish is reported by the call that takes the last step, not
                // by the one after it.
                AdvanceManualTicks(40);
                finished = DrawMorph(&morph);
                ++steps;
            }
            EXPECT_EQ(steps, c.runs);
            EXPECT_EQ(morph.stepsTaken, c.runs);
        }
    }
}

TEST_F(MorphTest, TheStepIsComputedOnceAndTheSwarmArrivesWithinRounding) {
    source = MakeSet(20, 0);
    target = MakeSet(20, 3.3f);
    morph.stepCount = 180;
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    for (int32_t i = 0; i < 20; ++i) {
        // Exact equality holds because the same float expression is evaluated once on each side,
        // here about 3.3 / 180 = 0.0183 for x. The arrival below needs a tolerance, since adding
        // that step 180 times gathers rounding errors.
        EXPECT_EQ(morph.delta.points[i].x, (target.points[i].x - source.points[i].x) / 180.0f);
        EXPECT_EQ(morph.delta.points[i].z, (target.points[i].z - source.points[i].z) / 180.0f);
    }
    for (int k = 0; k < 180; ++k) {
        // One ms over the interval still gives one step for each call, so 180 calls take all 180
        // steps.
        AdvanceManualTicks(41);
        DrawMorph(&morph);
    }
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_NEAR(morph.current.points[i].x, target.points[i].x, 1e-4);
        EXPECT_NEAR(morph.current.points[i].y, target.points[i].y, 1e-4);
        EXPECT_NEAR(morph.current.points[i].z, target.points[i].z, 1e-4);
    }
}

TEST_F(MorphTest, SurplusPointsOfTheLargerSetHaveNoStepAndAreNeverDrawn) {
    // The morph holds as many points as the larger set, and only those with a partner in both sets
    // are shown. From 289 to 290 the last point has no source and rests at the origin; from 290 to
    // 287, points 287 to 289 rest at their source positions.
    const struct {
        int32_t from, to, held, shown;
    } cases[] = {{289, 290, 290, 289}, {290, 287, 290, 287}, {4, 4, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        FreeMorph(&morph);
        FreePointSet(&source);
        FreePointSet(&target);
        source = MakeSet(c.from, 0);
        target = MakeSet(c.to, -2);
        morph.stepCount = 3;
        ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
        ASSERT_EQ(morph.current.count, c.held);
        ASSERT_EQ(morph.delta.count, c.held);
        for (int32_t i = c.shown; i < c.held; ++i) {
            const Point3 d = morph.delta.points[i];
            EXPECT_TRUE(d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) << i;
            const Point3 p = morph.current.points[i];
            const Point3 start = i < c.from ? source.points[i] : Point3{0, 0, 0};
            EXPECT_EQ(p.x, start.x) << i;
            EXPECT_EQ(p.y, start.y) << i;
            EXPECT_EQ(p.z, start.z) << i;
        }
        std::vector<FeedbackPrimitive> drawn;
        // With 3 steps, frame 0 draws the start, frames 1 to 3 each take a step, and frames 4 and
        // 5 draw the swarm at rest.
        for (int frame = 0; frame < 6; ++frame) {  // before, during and after the steps
            SCOPED_TRACE(frame);
            DrawAndCapture(&drawn);
            ExpectDrawnAreTheVisible(drawn, static_cast<size_t>(c.shown));
            AdvanceManualTicks(40);
        }
    }
}

TEST_F(MorphTest, APointWhoseSourceAndTargetCoincideIsNeverDrawn) {
    source = MakeSet(10, 0);
    target = MakeSet(10, 1);
    target.points[4] = source.points[4];
    // A step of -0 counts as none: from z = +0 to z = -0 and nowhere else.
    source.points[7] = {1.0f, 2.0f, 0.0f};
    // In floating point -0 minus +0 is -0, and dividing by the 4 steps keeps the sign.
    target.points[7] = {1.0f, 2.0f, -0.0f};
    morph.stepCount = 4;
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    // Confirms that the step really carries the minus sign; with a plain +0 the test would not
    // reach the case it is for.
    ASSERT_TRUE(std::signbit(morph.delta.points[7].z));
    std::vector<FeedbackPrimitive> drawn;
    for (int frame = 0; frame < 8; ++frame) {  // the whole morph and the hold after it
        SCOPED_TRACE(frame);
        DrawAndCapture(&drawn);
        // Of the 10 points, numbers 4 and 7 have no step, which leaves 8.
        ExpectDrawnAreTheVisible(drawn, 8);
        AdvanceManualTicks(45);
    }
    EXPECT_EQ(DrawMorph(&morph), 1);
}

TEST_F(MorphTest, StepsArePacedByTheTimerAndLatenessIsNotMadeUp) {
    source = MakeSet(3, 0);
    target = MakeSet(3, 1);
    morph.stepCount = 10;
    // Set before the start, because the first interval is counted from the tick at which
    // StartMorph runs.
    SetManualTicks(5000);
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    const struct {
        uint32_t at;
        int32_t stepsTaken;
    } frames[] = {
        {5000, 0},  // nothing on the frame of the start
        {5039, 0},  // one short of the interval
        {5040, 1},  // the first step
        {5041, 1},  // two calls within 40 ms: one step between them
        {5079, 1},
        {5080, 2},
        {5280, 3},  // 200 ms late: still only one step
        {5281, 3},
        {5319, 3},  // the next interval counts from the late step
        {5320, 4},
        {5500, 5},
        {5500, 5},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        SetManualTicks(f.at);
        // The table stops at 5 of the 10 steps, so no call may report the end.
        EXPECT_EQ(DrawMorph(&morph), 0);
        EXPECT_EQ(morph.stepsTaken, f.stepsTaken);
        // Ties the count to the movement: a step that was counted but not added, or added but not
        // counted, would put the point 0.1 off in x.
        const float expectedX = source.points[2].x + static_cast<float>(f.stepsTaken) * morph.delta.points[2].x;
        EXPECT_NEAR(morph.current.points[2].x, expectedX, 1e-5);
    }
}

TEST_F(MorphTest, AfterTheLastStepTheSwarmStaysAndIsStillDrawn) {
    source = MakeSet(6, 0);
    target = MakeSet(6, 2);
    morph.stepCount = 2;
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    AdvanceManualTicks(40);
    EXPECT_EQ(DrawMorph(&morph), 0);
    AdvanceManualTicks(40);
    EXPECT_EQ(DrawMorph(&morph), 1);
    // A copy, since the morph's own array is what later calls might change. The comparison below
    // is exact because a resting swarm must not have even a tiny step added.
    const std::vector<Point3> reached(morph.current.points, morph.current.points + 6);
    std::vector<FeedbackPrimitive> drawn;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        AdvanceManualTicks(100);
        EXPECT_EQ(DrawAndCapture(&drawn), 1);
        EXPECT_EQ(morph.stepsTaken, 2);
        ExpectDrawnAreTheVisible(drawn, 6);
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(morph.current.points[i].x, reached[i].x);
            EXPECT_EQ(morph.current.points[i].y, reached[i].y);
            EXPECT_EQ(morph.current.points[i].z, reached[i].z);
        }
    }
}

// A zeroed record counts as finished, so a caller waiting for the end is not held up by a morph
// that never began.
TEST_F(MorphTest, AMorphNeverStartedDrawsNothingAndReportsFinished) {
    std::vector<FeedbackPrimitive> drawn;
    EXPECT_EQ(DrawAndCapture(&drawn), 1);
    EXPECT_TRUE(drawn.empty());
}

// A black texture bound and texturing on: a textured point would come out black.
TEST_F(MorphTest, PlainPointsAreDrawnUntexturedAndTheTextureStateComesBack) {
    const unsigned char black[3] = {0, 0, 0};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps; without them the texture would be incomplete
    // and have no effect, and the points would come out lit even if texturing had been left on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, black);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);

    source = MakeSet(40, 0);
    target = MakeSet(40, 1);
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    DrawMorph(&morph);
    // Neighbouring points are only 0.05 units apart in x, so some can share a pixel; the bound is
    // therefore below 40.
    EXPECT_GT(CountLitPixels(ReadFrame()), 30);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    glDeleteTextures(1, &name);
}

TEST_F(MorphTest, SpritesAreDrawnForTheVisibleParticlesAndTheTextureBindingComesBack) {
    const unsigned char white[3] = {255, 255, 255};
    GLuint sprite = 0;
    glGenTextures(1, &sprite);
    glBindTexture(GL_TEXTURE_2D, sprite);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    // Unbound again so that 0 is the binding the morph has to bring back, and 0.5 is then set as
    // the texture coordinate that has to survive.
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexCoord2f(0.5f, 0.5f);

    // The two surplus source points have no step and get no sprite, so 10 quads are drawn.
    source = MakeSet(12, 0);
    target = MakeSet(10, 1);
    morph.texture = sprite;
    morph.spriteSize = 0.4f;
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    std::vector<FeedbackPrimitive> drawn;
    DrawAndCapture(&drawn);
    EXPECT_EQ(drawn.size(), 20u) << "two triangles for each of the 10 moving particles";
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    GLfloat st[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, st);
    EXPECT_EQ(st[0], 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glDeleteTextures(1, &sprite);
}

TEST_F(MorphTest, MorphAfterMorphOnOneRecordKeepsMemoryFlat) {
    source = MakeSet(290, 0);
    target = MakeSet(287, 1);
    morph.stepCount = 180;
    ASSERT_EQ(StartMorph(&morph, &source, &target), 0);
    const size_t before = HeapBytesInUse();
    if (before == 0) GTEST_SKIP() << "this allocator does not report its use";
    // Restarts without FreeMorph in between, so StartMorph itself must release or reuse the old
    // blocks. Source and target swap each round, but the larger count stays 290 and the need for
    // memory does not change.
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(StartMorph(&morph, round % 2 == 0 ? &target : &source, round % 2 == 0 ? &source : &target), 0);
    }
    const size_t after = HeapBytesInUse();
    // One morph holds two blocks of 290 points (6960 bytes); 200 leaked pairs
    // would be well over a megabyte.
    EXPECT_LT(after, before + 4096);
    FreeMorph(&morph);
    // The first reading was taken with the morph's two blocks held, so freeing them must bring the
    // use below it.
    EXPECT_LT(HeapBytesInUse(), before);
}

}  // namespace
