// The pacing's decisions on a clock of the test's own: a table of how long
// each pass takes by itself, and when each next pass may begin.
#include <gtest/gtest.h>

#include "platform/present_pacing.h"

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kPeriod = 1000000000LL / 60;

struct PacingCase {
    const char* name;
    int refreshHz;
    int taken;           // the driver took the swap interval
    int64_t passNs;      // each pass by itself: drawing and the swap, waiting included
    int presentEvery;    // 1: every pass presents; 3: two of three are the same picture
    double fewest, most; // passes a second over the last of 240 passes
};

void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

class PacingDecisionTest : public ::testing::TestWithParam<PacingCase> {};

// Runs 240 passes, sleeping exactly as told; the rate of the last 120.
double PassesPerSecond(const PacingCase& c) {
    PresentPacing pacing;
    int64_t now = 1000 * kMs;
    StartPacing(&pacing, c.refreshHz, c.taken, now);
    int64_t halfway = 0;
    for (int pass = 0; pass < 240; ++pass) {
        if (pass == 120) halfway = now;
        const bool presents = pass % c.presentEvery == 0;
        now += presents ? c.passNs : c.passNs / 4;  // a pass that presents nothing skips the scaling and the swap
        const int64_t next = presents ? PaceAfterPresent(&pacing, now) : PaceAfterSkip(&pacing, now);
        EXPECT_GE(next, now);
        now = next;
        PassBegins(&pacing, now);
    }
    return 120.0 / (static_cast<double>(now - halfway) / 1e9);
}

TEST_P(PacingDecisionTest, PassesFollowTheRefreshWhateverTheDriverSays) {
    const PacingCase& c = GetParam();
    const double rate = PassesPerSecond(c);
    EXPECT_GE(rate, c.fewest);
    EXPECT_LE(rate, c.most);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, PacingDecisionTest,
    ::testing::Values(
        // Accepted and ignored: passes of 1 ms, paced to 60 by sleeping.
        PacingCase{"ignored_interval", 60, 1, 1 * kMs, 1, 59.9, 60.1},
        PacingCase{"ignored_interval_unknown_refresh", 0, 1, 1 * kMs, 1, 59.9, 60.1},
        PacingCase{"ignored_interval_75hz", 75, 1, 2 * kMs, 1, 74.9, 75.1},
        PacingCase{"refused_interval", 60, 0, 1 * kMs, 1, 59.9, 60.1},
        PacingCase{"ignored_interval_same_pictures", 60, 1, 1 * kMs, 3, 59.9, 60.1},
        // Slower than the refresh by itself: nothing to wait for.
        PacingCase{"slow_drawing", 60, 1, 25 * kMs, 1, 39.9, 40.1},
        PacingCase{"slow_drawing_refused", 60, 0, 25 * kMs, 1, 39.9, 40.1}),
    ::testing::PrintToStringParamName());

// Where the swap truly waits for the refresh, each presenting pass takes a
// whole period by itself: the pacing never sleeps after a present.
TEST(PacingDecision, HonouredIntervalSleepsNothingAfterAPresent) {
    PresentPacing pacing;
    int64_t now = 0;
    StartPacing(&pacing, 60, 1, now);
    for (int pass = 0; pass < 200; ++pass) {
        now += kPeriod;
        EXPECT_EQ(PaceAfterPresent(&pacing, now), now) << pass;
        PassBegins(&pacing, now);
    }
    EXPECT_EQ(pacing.sleeping, 0);
}

// Ignored, then honoured (the window moved to a screen whose driver paces):
// a pass that sleeps to the refresh and then has its swap wait for the
// refresh still makes every refresh, at whatever phase the two clocks have.
TEST(PacingDecision, AnIntervalHonouredLaterStillMakesEveryRefresh) {
    for (int64_t phase = 0; phase < kPeriod; phase += kPeriod / 8) {
        SCOPED_TRACE(phase);
        PresentPacing pacing;
        int64_t now = phase;
        StartPacing(&pacing, 60, 1, now);
        for (int pass = 0; pass < 60; ++pass) {
            now = PaceAfterPresent(&pacing, now + kMs);
            PassBegins(&pacing, now);
        }
        ASSERT_EQ(pacing.sleeping, 1);
        const int64_t from = now;
        for (int pass = 0; pass < 120; ++pass) {
            // The swap returns at the refresh after the pass's drawing (1 ms).
            const int64_t refresh = ((now + kMs) / kPeriod + 1) * kPeriod;
            now = PaceAfterPresent(&pacing, refresh);
            PassBegins(&pacing, now);
        }
        EXPECT_NEAR(120.0 / (static_cast<double>(now - from) / 1e9), 60.0, 0.6);
    }
}

// A pass that presents nothing waits one period after the refresh the last
// present met, as a presented one would, honoured interval or not.
TEST(PacingDecision, ASkippedPassWaitsForTheNextRefresh) {
    PresentPacing pacing;
    StartPacing(&pacing, 60, 1, 0);
    EXPECT_EQ(PaceAfterPresent(&pacing, kPeriod), kPeriod);
    PassBegins(&pacing, kPeriod);
    EXPECT_EQ(PaceAfterSkip(&pacing, kPeriod + 2 * kMs), 2 * kPeriod);
    PassBegins(&pacing, 2 * kPeriod);
    EXPECT_EQ(PaceAfterSkip(&pacing, 2 * kPeriod + 2 * kMs), 3 * kPeriod);
    // Later than a whole period: counted again from now.
    EXPECT_EQ(PaceAfterSkip(&pacing, 6 * kPeriod), 6 * kPeriod);
}

}  // namespace
