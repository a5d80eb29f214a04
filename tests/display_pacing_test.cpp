// The live display's pacing in this process, on the driver the suite has:
// SDL's offscreen driver here (EGL, which takes the swap interval and has no
// refresh to honour it by), the system's own under wine (which takes it and
// ignores it). Each pass is the main loop's while the window is active: the
// events taken, a picture drawn, then presented. Passes are counted against
// the wall clock over 3 s, the only timed figure these tests allow.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "platform/platform.h"
#include "support/gl_test_context.h"

namespace {

void IgnoreEvent(const PlatformEvent&) {}

struct DisplayPacingCase {
    const char* name;
    bool newPictures;  // each pass draws a picture unlike the last; else the same one again
};

void PrintTo(const DisplayPacingCase& c, std::ostream* out) { *out << c.name; }

class DisplayPacingSlowTest : public ::testing::TestWithParam<DisplayPacingCase> {
protected:
    void TearDown() override {
        CloseDisplay();
        EnsureGlContext();
    }
};

TEST_P(DisplayPacingSlowTest, SixtyPassesASecondWhateverTheDriverSays) {
    const DisplayPacingCase& c = GetParam();
    ChooseDisplayOptions({WindowKind::kWindowed, Scaling::kSharp, 640, 480, 0, 1});
    ASSERT_EQ(OpenDisplay(IgnoreEvent, "Quenmar#1 intro pacing", 640, 480, 16, 0), 0) << SDL_GetError();
    std::printf("swap interval as the driver reports it: %d\n", SDL_GL_GetSwapInterval());
    int drawn = 0;
    const auto pass = [&] {
        PlatformEvent event;
        while (PollPlatformEvent(&event) != 0) {
        }
        const float shade = c.newPictures ? static_cast<float>(++drawn % 2) : 0.5f;
        glClearColor(shade, shade, shade, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        PresentDisplay();
    };
    // Past the first window of presents the pacing decides over.
    for (int i = 0; i < 40; ++i) pass();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int passes = 0;
    for (; Clock::now() - start < std::chrono::seconds(3); ++passes) pass();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = passes / seconds;
    EXPECT_GE(rate, 55.0) << passes << " passes in " << seconds << " s";
    EXPECT_LE(rate, 65.0) << passes << " passes in " << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Pictures, DisplayPacingSlowTest,
                         ::testing::Values(DisplayPacingCase{"every_picture_new", true},
                                           DisplayPacingCase{"every_picture_the_same", false}),
                         ::testing::PrintToStringParamName());

}  // namespace
