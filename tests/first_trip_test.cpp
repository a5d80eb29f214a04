// The default capture length follows the show's first trip round its
// scenes: the seconds below are what it was when the capture summed the
// scenes' phases itself, at rates whose morph steps take one to many frames.
#include <gtest/gtest.h>

#include "capture/capture_options.h"
#include "timeline/first_trip.h"

namespace {

struct RateCase {
    FrameRate rate;
    uint64_t seconds;
};

const RateCase kRates[] = {
    {{60, 1}, 160},        {{30000, 1001}, 182},   {{25, 1}, 148},     {{24000, 1001}, 151}, {{24, 1}, 151},
    {{30, 1}, 182},        {{50, 1}, 148},         {{60000, 1001}, 162}, {{120, 1}, 150},    {{144, 1}, 150},
    {{240, 1}, 150},       {{1000, 1}, 147},       {{1000000, 1001}, 149}, {{100, 1}, 148},  {{75, 1}, 148},
    {{26, 1}, 195},        {{17, 1}, 173},         {{13, 1}, 196},     {{3, 1}, 525},        {{7, 3}, 646},
    {{1, 1}, 1377},        {{1000000, 999999}, 1377}, {{999, 1000}, 1380}, {{1, 1000}, 21600}, {{1, 1000000}, 21600},
};

TEST(FirstTrip, DefaultLengthIsTheTripInWholeSeconds) {
    for (const RateCase& c : kRates) {
        SCOPED_TRACE(std::to_string(c.rate.numerator) + "/" + std::to_string(c.rate.denominator));
        const CaptureLength length = DefaultCaptureLength(c.rate);
        EXPECT_EQ(length.value, c.seconds);
        EXPECT_EQ(length.scale, 1u);
        if (c.seconds < kMaxCaptureSeconds) {
            EXPECT_GT(FirstTripEnd(c.rate), (c.seconds - 1) * 1000);
            EXPECT_LE(FirstTripEnd(c.rate), c.seconds * 1000);
        }
    }
}

}  // namespace
