// The cut of a capture into segments depends on its length alone: every
// frame in exactly one segment, in order, within the limit of open files,
// and the end cut finer so that the drawing processes finish together.
#include <gtest/gtest.h>

#include "capture/draw/segments.h"

namespace {

struct CutCase {
    uint64_t frames;
    uint64_t segments;
    uint64_t longLength;  // of the first segment
    uint64_t lastLength;
};

TEST(CaptureSegments, EveryFrameOnceInOrderAndTheEndCutFiner) {
    const CutCase cases[] = {
        {0, 0, 0, 0},
        {1, 1, 1, 1},          // shorter than one of the end's segments
        {600, 10, 60, 60},     // all of it the end's
        {721, 13, 1, 60},      // one frame before the end's twelve
        {9600, 49, 240, 60},   // the default capture: 37 long, then 12 short
        {9601, 50, 240, 60},
        {2000000, 247, 8404, 2101},  // long enough to lengthen the segments
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.frames);
        const uint64_t count = SegmentCount(c.frames);
        EXPECT_EQ(count, c.segments);
        EXPECT_LE(count, kMaxSegments);
        uint64_t next = 0;
        for (uint64_t s = 0; s < count; ++s) {
            ASSERT_EQ(SegmentFirstFrame(s, c.frames), next) << "segment " << s;
            ASSERT_GT(SegmentEndFrame(s, c.frames), next) << "segment " << s;
            next = SegmentEndFrame(s, c.frames);
        }
        EXPECT_EQ(next, c.frames) << "the last segment ends with the capture";
        if (count == 0) continue;
        EXPECT_EQ(SegmentEndFrame(0, c.frames), c.longLength);
        EXPECT_EQ(c.frames - SegmentFirstFrame(count - 1, c.frames), c.lastLength);
    }
}

}  // namespace
