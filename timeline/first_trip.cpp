#include "timeline/first_trip.h"

#include <iterator>

#include "particles/morph.h"
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

namespace {

// What one scene adds to the trip at a rate: its ms, and how many of its
// phases end on a frame (each up to one frame late).
struct TripPart {
    uint64_t ms;
    uint64_t phaseEnds;
};

// How long one morph step takes at this rate, in ms: the step timer's interval is
// only noticed on a frame, and frames fall every 1000 D / N ms, so a step lasts
// the smallest whole number of frames that spans 40 ms.
uint64_t MorphStepTime(const FrameRate& rate) {
    uint64_t frames = 1;
    while (CaptureFrameTime(rate, frames) < kMorphStepInterval) ++frames;
    // Rounded up: the frame times carry a floor, so some steps take a frame more.
    return (frames * 1000 * rate.denominator + rate.numerator - 1) / rate.numerator;
}

// Five credits flashes.
TripPart CreditsPart(const FrameRate&) {
    return {kCreditsPageCount * uint64_t{kCreditsFlashDuration}, kCreditsPageCount};
}

// The logo flash's second half (from 26.5 s) is the first that draws the
// swarm and so takes the first morph step: the ring's part starts there.
TripPart LogoPart(const FrameRate&) { return {kLogoFlashDuration / 2, 1}; }

// Seven morphs of 180 steps, each followed by a 10 s hold, bring the swarm
// round the ring and back to its first shape; the last hold ends where the
// next trip would begin. At 60 fps a step is 3 frames (50 ms), a morph 9 s.
TripPart ParticlePart(const FrameRate& rate) {
    return {kShapeRingSize * (kRingMorphSteps * MorphStepTime(rate) + kShapeHoldTime), 2 * kShapeRingSize};
}

// One part per scene, in the sequencer's order.
TripPart (*const kTripParts[])(const FrameRate&) = {CreditsPart, LogoPart, ParticlePart};
static_assert(std::size(kTripParts) == kSceneCount, "every scene the sequencer runs has its part of the trip");

}  // namespace

uint64_t FirstTripEnd(const FrameRate& rate) {
    // A frame time rounded up: a late phase end is at most that much late.
    const uint64_t frameTime = (1000 * rate.denominator + rate.numerator - 1) / rate.numerator;
    uint64_t ms = 0;
    for (TripPart (*part)(const FrameRate&) : kTripParts) {
        const TripPart p = part(rate);
        ms += p.ms + p.phaseEnds * frameTime;
    }
    return ms;
}
