/*
 * Checks the tick timer against a clock the tests set by hand, so that due times and ages are
 * exact to the millisecond, including across the 32-bit wrap. One last test uses the system clock.
 */
#include <gtest/gtest.h>

#include "base/tick_source.h"
#include "base/tick_timer.h"

namespace {

class TickTimerTest : public ::testing::Test {
protected:
    // The tick source outlives a test, so the system clock is put back even after a failed
    // assertion.
    void TearDown() override { UseSystemTickSource(); }
};

// With start and interval both 0, the age is 123456 - 0, and any age reaches an interval of 0.
TEST_F(TickTimerTest, NeverStartedTimerIsAlwaysDueAndItsAgeIsTheRawTickCount) {
    UseManualTickSource(123456);
    const TickTimer timer = {};
    EXPECT_EQ(TimerDue(&timer), 1);
    EXPECT_EQ(TimerAge(&timer), 123456u);
}

struct TimerCase {
    const char* name;
    uint32_t startAt;
    uint32_t interval;
    uint32_t testAt;
    int due;
    uint32_t age;
};

// In the wrap cases the clock goes from 0xFFFFFFF0 to 16, which is 16 ticks up to the wrap and 16
// after it: age 32, due for an interval of 32 but not for 33.
TEST_F(TickTimerTest, DueAndAgeOnAManualClock) {
    const TimerCase cases[] = {
        {"interval 0 is due at once", 1000, 0, 1000, 1, 0},
        {"one short of the interval", 1000, 40, 1039, 0, 39},
        {"exactly the interval", 1000, 40, 1040, 1, 40},
        {"long past the interval", 1000, 40, 9000, 1, 8000},
        {"across the wrap, due at 32", 0xFFFFFFF0u, 32, 16, 1, 32},
        {"across the wrap, not due at 33", 0xFFFFFFF0u, 33, 16, 0, 32},
        {"start at the last tick before the wrap", 0xFFFFFFFFu, 1, 0, 1, 1},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseManualTickSource(c.startAt);
        TickTimer timer = {};
        ASSERT_EQ(StartTimer(&timer, c.interval), 0);
        EXPECT_EQ(timer.start, c.startAt);
        SetManualTicks(c.testAt);
        EXPECT_EQ(TimerDue(&timer), c.due);
        EXPECT_EQ(TimerDue(&timer), c.due) << "asking twice changes nothing";
        EXPECT_EQ(TimerAge(&timer), c.age);
    }
}

TEST_F(TickTimerTest, RestartMovesTheStartAndKeepsTheInterval) {
    UseManualTickSource(5000);
    TickTimer timer = {};
    StartTimer(&timer, 40);
    SetManualTicks(5200);  // 200 ms late: one step, and the next interval counts from now
    ASSERT_EQ(TimerDue(&timer), 1);
    EXPECT_EQ(TimerRestart(&timer), 5200u);
    EXPECT_EQ(timer.interval, 40u);
    // Had the start moved by only one interval, to 5040, the timer would still be due here.
    // Counted from 5200, it is not due at 5239 and is due at 5240.
    EXPECT_EQ(TimerDue(&timer), 0);
    AdvanceManualTicks(39);
    EXPECT_EQ(TimerDue(&timer), 0);
    AdvanceManualTicks(1);
    EXPECT_EQ(TimerDue(&timer), 1);
}

// StartTimer reports the null as 1, where success is 0; the other calls answer 0, so a null timer
// is never due.
TEST_F(TickTimerTest, NullTimer) {
    EXPECT_EQ(StartTimer(nullptr, 40), 1);
    EXPECT_EQ(TimerDue(nullptr), 0);
    EXPECT_EQ(TimerAge(nullptr), 0u);
    EXPECT_EQ(TimerRestart(nullptr), 0u);
}

TEST_F(TickTimerTest, SystemClockMovesForward) {
    UseSystemTickSource();
    const uint32_t before = ReadTickCount();
    TickTimer timer = {};
    StartTimer(&timer, 0);
    EXPECT_EQ(TimerDue(&timer), 1);
    // The bound is loose because real time passes between the reads. The unsigned difference
    // survives a wrap, and a clock stepping back would give a huge value and fail.
    EXPECT_LT(static_cast<uint32_t>(ReadTickCount() - before), 1000u);
}

}  // namespace
