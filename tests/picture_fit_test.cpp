// Where the 640x480 picture lands in windows and screens of other sizes.
#include <gtest/gtest.h>

#include "platform/picture_fit.h"

namespace {

// One window size and scaling, with the rectangle that the 640x480 picture must get.
struct FitCase {
    int32_t windowWidth, windowHeight;
    Scaling scaling;
    PictureRect expected;
};

TEST(PictureFit, LargestFittingRectangleCentred) {
    // The smaller ratio decides: 1920x1080 allows 3 across but 2.25 down, so the width is 1440 and
    // 240 is left on either side. Whole factors drop 2.25 to 2, giving 1280x960 at 320, 60. In the
    // 321x1000 window the height of 240.75 rounds to 241, and the offset of 379.5 drops to 379. A
    // side of zero or less gives an empty rectangle.
    const FitCase cases[] = {
        {640, 480, Scaling::kSharp, {0, 0, 640, 480}},
        {1920, 1080, Scaling::kSharp, {240, 0, 1440, 1080}},
        {1920, 1080, Scaling::kSmooth, {240, 0, 1440, 1080}},
        {1920, 1080, Scaling::kInteger, {320, 60, 1280, 960}},
        {1280, 960, Scaling::kInteger, {0, 0, 1280, 960}},
        {1280, 1024, Scaling::kSharp, {0, 32, 1280, 960}},
        {2560, 1440, Scaling::kInteger, {320, 0, 1920, 1440}},
        {3840, 2160, Scaling::kSharp, {480, 0, 2880, 2160}},
        {800, 600, Scaling::kInteger, {80, 60, 640, 480}},
        // Below 1x every scaling scales down to the fitting size.
        {320, 240, Scaling::kInteger, {0, 0, 320, 240}},
        {400, 240, Scaling::kSharp, {40, 0, 320, 240}},
        {321, 1000, Scaling::kSmooth, {0, 379, 321, 241}},
        {0, 480, Scaling::kSharp, {0, 0, 0, 0}},
        {640, -1, Scaling::kInteger, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        const PictureRect r = FitPicture(640, 480, c.windowWidth, c.windowHeight, c.scaling);
        // Names the case, since all of them share the checks below.
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) + " scaling " +
                     std::to_string(static_cast<int>(c.scaling)));
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// Each ratio is rounded down: 1919 / 640 is 2.998 and counts as 2. One pixel short of 640 gives 0,
// and so does a picture without width.
TEST(PictureFit, WholeFactorIsTheSmallerOfTheTwoSides) {
    EXPECT_EQ(WholeScaleFactor(640, 480, 1920, 1080), 2);
    EXPECT_EQ(WholeScaleFactor(640, 480, 1919, 1440), 2);
    EXPECT_EQ(WholeScaleFactor(640, 480, 1920, 1440), 3);
    EXPECT_EQ(WholeScaleFactor(640, 480, 639, 480), 0);
    EXPECT_EQ(WholeScaleFactor(0, 480, 640, 480), 0);
}

}  // namespace
