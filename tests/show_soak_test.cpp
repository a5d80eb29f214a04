// Two days of show time on the manual clock, in frames of 500 ms: a slow
// machine's frames, each still a legal frame of the show (one step per timer per
// frame). The swarm must keep to its ring and its step counts, the pulse to its
// range, and the heap must not grow.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "timeline/show_driver.h"
#include "particles/morph.h"
#include "support/cheap_frames.h"
#include "support/gl_test_context.h"
#include "support/heap_in_use.h"
#include "support/sixty_fps.h"
#include "support/show_observer.h"
#include "support/test_environment.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr uint64_t kSoakMs = 48ull * 3600 * 1000;
constexpr uint32_t kFrameMs = 500;
// The tick counter wraps half-way through, as it does on a machine that has
// been up for 49.7 days.
constexpr uint32_t kStartTick = 0u - static_cast<uint32_t>(kSoakMs / 2);

// At one step per frame a morph takes its 180 steps in 180 frames; the
// 10 000 ms hold is over on the 20th frame of 500 ms after the shape is reached.
constexpr int kMorphFrames = 180;
constexpr int kHoldFrames = 20;
constexpr uint64_t kWindowMs = 2ull * 3600 * 1000;

// Bytes the program holds on the heap: the allocator's own count, or the
// sanitizer's when it has replaced the allocator.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return HeapBytesInUse();
#endif
}

class ShowSoakSlowTest : public GlTest {
protected:
    void SetUp() override {
        // One rasteriser thread, when this test makes the process's first
        // context: the tiny frames then cost no hand-over between threads.
        SetVariable("LP_NUM_THREADS", "0", 0);
        GlTest::SetUp();
        ASSERT_EQ(StartShowAt(kStartTick), 0);
        DrawEightPixelFrames();
    }
    void TearDown() override {
        DrawWholeFrames();
        EndShow();
        glDisable(GL_BLEND);
        glShadeModel(GL_FLAT);
    }
};

TEST_F(ShowSoakSlowTest, TwoDaysKeepTheRingTheStepsThePulseAndTheHeapAsTheyWere) {
    uint64_t elapsed = 0;
    int ring = ParticleSceneView().ringIndex;
    int held = 0;
    long morphs = 0;           // ring steps seen
    long frameOfMorph = -1;    // frame on which the current morph started
    long frameOfHold = -1;     // frame on which its shape was reached
    long frame = 0;
    int turns = 0;
    int falling = 0;
    float lowest = 1.0f, highest = -1.0f;
    size_t heapAfterFirstTrip = 0, heapHighestFirstDay = 0, heapHighestSecondDay = 0;
    // The lowest figure over two hours of trips: a block another thread holds
    // for a moment (Mesa's shader cache writer) is gone again, a leak is not.
    size_t heapNearMiddle = SIZE_MAX, heapNearEnd = SIZE_MAX;
    long badMorphs = 0, badHolds = 0, badOrder = 0, outOfRange = 0;

    while (elapsed < kSoakMs) {
        elapsed += kFrameMs;
        DrawShowFrameAt(static_cast<uint32_t>(elapsed));
        ++frame;
        ASSERT_LT(CurrentSceneIndex(), 3) << "the particle scene stopped at " << elapsed << " ms";

        const int nowHeld = ParticleSceneView().finished;
        if (nowHeld != 0 && held == 0) {
            if (frameOfMorph >= 0 && frame - frameOfMorph != kMorphFrames) ++badMorphs;
            frameOfHold = frame;
        }
        held = nowHeld;

        const int nowRing = ParticleSceneView().ringIndex;
        if (nowRing != ring) {
            if (nowRing != (ring + 1) % kShapeRingSize) ++badOrder;
            const ParticleSceneState& scene = ParticleSceneView();
            if (scene.morph.source != &scene.ring[ring] || scene.morph.target != &scene.ring[nowRing]) ++badOrder;
            if (frameOfHold >= 0 && frame - frameOfHold != kHoldFrames) ++badHolds;
            ring = nowRing;
            frameOfMorph = frame;
            ++morphs;
            // Sampled at the same point of every trip round the ring.
            if (morphs % kShapeRingSize == 0) {
                const size_t heap = HeapInUse();
                if (morphs == kShapeRingSize) heapAfterFirstTrip = heap;
                size_t& dayHighest = elapsed < kSoakMs / 2 ? heapHighestFirstDay : heapHighestSecondDay;
                dayHighest = std::max(dayHighest, heap);
                if (elapsed >= kSoakMs / 2 && elapsed < kSoakMs / 2 + kWindowMs)
                    heapNearMiddle = std::min(heapNearMiddle, heap);
                if (elapsed >= kSoakMs - kWindowMs) heapNearEnd = std::min(heapNearEnd, heap);
            }
        }

        if (CurrentSceneIndex() == 2 || ParticleSceneView().pulse != 0.0f) {
            const float pulse = ParticleSceneView().pulse;
            if (ParticleSceneView().pulseDirection != falling) {
                falling = ParticleSceneView().pulseDirection;
                ++turns;
            }
            // After the first rise the pulse swings between about 0.00175 and 0.04025.
            if (pulse > 0.04026f || pulse < (turns >= 2 ? 0.00174f : 0.0f)) ++outOfRange;
            if (turns >= 2) {
                lowest = std::fmin(lowest, pulse);
                highest = std::fmax(highest, pulse);
            }
        }
    }
    const long trips = morphs / kShapeRingSize;
    std::printf("soak: %.1f h of show time in %ld frames of %u ms; %ld morphs, %ld trips round the ring; "
                "pulse %.6f..%.6f, %d turns; heap %zu bytes after the first trip, %zu at least in hours 24-26, %zu in the last two; "
                "highest %zu on the first day, %zu on the second\n",
                static_cast<double>(elapsed) / 3.6e6, frame, kFrameMs, morphs, trips, static_cast<double>(lowest),
                static_cast<double>(highest), turns, heapAfterFirstTrip, heapNearMiddle, heapNearEnd, heapHighestFirstDay,
                heapHighestSecondDay);

    EXPECT_EQ(badOrder, 0) << "ring steps out of order";
    EXPECT_EQ(badMorphs, 0) << "morphs not of " << kMorphFrames << " frames";
    EXPECT_EQ(badHolds, 0) << "holds not of " << kHoldFrames << " frames";
    EXPECT_EQ(outOfRange, 0) << "frames with the pulse out of its range";
    // 48 h over (180 + 20) frames of 500 ms per shape.
    EXPECT_GE(morphs, static_cast<long>(kSoakMs / (kFrameMs * (kMorphFrames + kHoldFrames))) - 1);
    EXPECT_GE(trips, 200);
    EXPECT_NEAR(lowest, 0.00175f, 0.0001f);
    EXPECT_NEAR(highest, 0.04025f, 0.0001f);
    // The GL driver keeps pools that grow and shrink by whole blocks; what the
    // show itself leaked would add up trip after trip.
    EXPECT_LE(heapHighestSecondDay, heapHighestFirstDay) << "the heap grew on the second day";
    EXPECT_LE(heapNearEnd, heapNearMiddle + 4096) << "the heap grew over the second day";
}

}  // namespace
