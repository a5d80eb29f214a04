// A capture on a desktop: it draws off screen on the desktop's own GL, and its
// window is never shown.
#include <gtest/gtest.h>

#include "window/support/intro_window.h"

namespace {

TEST(CaptureWindowSlowTest, CapturesOnADesktopWithoutShowingAWindow) {
    XvfbSession x("640x480x24");
    ASSERT_TRUE(x.ok());
    TempDir tmp;
    const std::string dir = tmp.path + "/frames";
    ChildProcess capture = StartIntro(x, {"--capture", dir, "--seconds", "20"});
    // While it draws, its window exists (it runs on the desktop's driver) but is
    // never mapped.
    int looksAtWindow = 0;
    while (ChildRunning(capture)) {
        for (Window window : x.TopLevelWindows()) {
            if (x.Title(window) != kCaptureTitle) continue;
            ++looksAtWindow;
            const int viewable = RunCommand(
                {"sh", "-c", "xwininfo -id " + std::to_string(window) + " 2>/dev/null | grep -q IsViewable"},
                {x.displayVariable()});
            EXPECT_NE(viewable, 0) << "the capture's window was shown";
        }
        Pause(0.02);
    }
    EXPECT_GT(looksAtWindow, 0) << "no window on the desktop: the capture did not use its driver";
    EXPECT_EQ(WaitForChild(capture, 120), 0) << ReadFileBytes(capture.stderrPath);
    EXPECT_EQ(RunCommand({"test", "-f", dir + "/frame-001199.png"}), 0);
    EXPECT_EQ(RunCommand({"test", "-f", dir + "/frame-001200.png"}), 1);
    EXPECT_EQ(RunCommand({"test", "-f", dir + "/audio.wav"}), 0);
}

}  // namespace
