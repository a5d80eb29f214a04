// The capture's time left goes by the rate of the work done since the first
// of it was counted, and is not said until there is enough of it.
#include <gtest/gtest.h>

#include "capture/progress.h"

namespace {

TEST(CaptureProgress, TimeLeftOnlyFromEnoughWork) {
    const struct {
        uint64_t doneSince;
        uint64_t workSince;
        double elapsed;
        uint64_t left;
        double seconds;  // -1: not said yet
    } cases[] = {
        {1, 9600, 0.1, 9599, -1},       // one frame after a long start: no "3901:23 left"
        {479, 9600, 3.0, 9121, -1},     // under a twentieth of the work
        {480, 9600, 0.9, 9120, -1},     // under a second
        {480, 9600, 2.0, 9120, 38.0},   // the rate of what was done: 240 frames a second
        {4800, 9600, 20.0, 4800, 20.0},
        {9600, 9600, 40.0, 0, 0},       // done
        {0, 9600, 5.0, 9600, -1},       // nothing done: no rate at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doneSince);
        EXPECT_DOUBLE_EQ(SecondsLeft(c.doneSince, c.workSince, c.elapsed, c.left), c.seconds);
    }
}

}  // namespace
