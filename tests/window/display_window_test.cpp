// The real program in real windows, each test on an X server of its own.
#include <gtest/gtest.h>

#include "window/support/intro_window.h"

namespace {

// The credits logo stands over black from the first frame: once it shows,
// frames are being drawn and presented.
bool WaitForCreditsLogo(XvfbSession& x, double seconds) {
    // The rectangle is in screen coordinates, so this finds the logo only when the intro's window
    // has its corner at 0,0, as the fullscreen tests check first.
    return WaitUntil([&] { return CountLit(x.Grab(110, 106, 450, 150)) > 2000; }, seconds);
}

// Blocks for the whole interval and returns processor seconds used, not a share: 0.3 over an
// interval of 1.0 is 30% of one core.
double CpuOver(const ChildProcess& child, double seconds) {
    const double before = ChildCpuSeconds(child);
    Pause(seconds);
    return ChildCpuSeconds(child) - before;
}

enum class CloseBy { kEscape, kF12, kWindowManager };

// The default (desktop fullscreen) and --mode-switch on a 640x480 screen,
// each closed every way there is.
struct FullscreenCase {
    // Picks both the command line and the stacking state the test expects.
    bool modeSwitch;
    CloseBy closeBy;
};

// Also the case's name.
void PrintTo(const FullscreenCase& c, std::ostream* out) {
    *out << (c.modeSwitch ? "ModeSwitch" : "Desktop") << "ClosedBy"
         << (c.closeBy == CloseBy::kEscape ? "Escape" : c.closeBy == CloseBy::kF12 ? "F12" : "WindowManager");
}

class FullscreenCloseTest : public ::testing::TestWithParam<FullscreenCase> {};

TEST_P(FullscreenCloseTest, CoversTheScreenPresentsFramesAndEndsWithZero) {
    // The screen is exactly 640x480, so a window of that size at 0,0 covers it in both modes.
    XvfbSession x("640x480x16");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = GetParam().modeSwitch ? StartIntro(x, {"--mode-switch"}) : StartIntro(x);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    const WindowGeometry g = x.Geometry(window);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    if (GetParam().modeSwitch) {
        EXPECT_TRUE(x.HasWindowState(window, "_NET_WM_STATE_ABOVE")) << "topmost over the switched mode";
    } else {
        // Alt+Tab and other windows work as on any desktop fullscreen window.
        EXPECT_FALSE(x.HasWindowState(window, "_NET_WM_STATE_ABOVE")) << "not forced on top";
    }
    // An expectation, not an assertion: if the logo never shows, the way out is still tried.
    // Waiting here also makes the close arrive while frames are being drawn, not during start-up.
    EXPECT_TRUE(WaitForCreditsLogo(x, 20));

    switch (GetParam().closeBy) {
        case CloseBy::kEscape: ASSERT_TRUE(x.SendKey(window, "Escape")); break;
        case CloseBy::kF12: ASSERT_TRUE(x.SendKey(window, "F12")); break;
        case CloseBy::kWindowManager: x.SendDeleteWindow(window); break;
    }
    // The X server belongs to the test and outlives the program, so it can still be asked about
    // the window once the program has ended.
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
    EXPECT_FALSE(x.WindowExists(window));
}

// Two modes times three ways out. The names come from PrintTo, so {true, CloseBy::kF12} runs as
// ModeSwitchClosedByF12; googletest needs them unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(EachWayOut, FullscreenCloseTest,
                         ::testing::Values(FullscreenCase{false, CloseBy::kEscape}, FullscreenCase{false, CloseBy::kF12},
                                           FullscreenCase{false, CloseBy::kWindowManager},
                                           FullscreenCase{true, CloseBy::kEscape}, FullscreenCase{true, CloseBy::kF12},
                                           FullscreenCase{true, CloseBy::kWindowManager}),
                         ::testing::PrintToStringParamName());

TEST(DisplayWindowTest, OtherKeysDoNothing) {
    XvfbSession x("640x480x16");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u);
    for (const char* key : {"space", "Return", "a", "F1", "F11", "q"}) ASSERT_TRUE(x.SendKey(window, key));
    // Gives a wrongly handled key time to end the program; checked at once, it could still be
    // running with the keys unread.
    Pause(1.0);
    EXPECT_TRUE(ChildRunning(intro));
    // The same route with a key that does quit shows that keys sent this way reach the program, so
    // its silence above was not lost input.
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0);
}

TEST(DisplayWindowTest, ModeSwitchOnAScreenWithoutThe640x480ModeShowsTheBoxThenEndsWithOne) {
    XvfbSession x("1280x1024x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--mode-switch"});
    const Window box = x.WaitForWindow("Error", 20);
    ASSERT_NE(box, 0u) << ReadFileBytes(intro.stderrPath);
    // With no time to wait this is a single look, made once the box is already up.
    EXPECT_EQ(x.WaitForWindow(kIntroTitle, 0), 0u) << "no intro window is made";
    EXPECT_NE(ReadFileBytes(intro.stderrPath).find("quenmar-intro: Couldn't set unsupported mode: "),
              std::string::npos);
    // Without this pause, a program that put up the box and then ended by itself could still pass
    // as waiting.
    Pause(0.5);
    EXPECT_TRUE(ChildRunning(intro)) << "the program waits until the box is dismissed";
    ASSERT_TRUE(x.SendKey(box, "Return"));
    EXPECT_EQ(WaitForChild(intro, 20), 1);
}

TEST(DisplayWindowTest, WindowedOpensACaptionedResizableWindowOnAnyScreen) {
    XvfbSession x("1280x1024x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--windowed"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    const WindowGeometry g = x.Geometry(window);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);

    EXPECT_FALSE(x.DecorationsOff(window)) << "captioned";
    // Resizable: no maximum size holds it at 640x480.
    const WindowGeometry most = x.MaximumSize(window);
    // Zero counts as no maximum. A limit of 1280 passes, while 640 would pin the window at its
    // opening size and fails.
    EXPECT_TRUE(most.width == 0 || most.width > 640) << most.width;
    EXPECT_TRUE(most.height == 0 || most.height > 480) << most.height;

    x.SendDeleteWindow(window);
    EXPECT_EQ(WaitForChild(intro, 20), 0);
}

// Windowed, so that the pointer rests over the intro whichever window has the
// focus (fullscreen also hides the cursor for as long as the mode is changed).
TEST(DisplayWindowAloneTest, LosingTheFocusStopsDrawingAndShowsTheCursor) {
    XvfbSession x("1280x1024x24");
    ASSERT_TRUE(x.ok());
    // Unpaced, so that drawing shows plainly in the processor time.
    ChildProcess intro = StartIntro(x, {"--windowed", "--no-vsync"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u);
    // Read once and used for the pointer and both grabs, so the test relies on the window staying
    // where it is.
    const WindowGeometry g = x.Geometry(window);
    Pause(1.0);
    x.MovePointer(g.x + 320, g.y + 240);
    EXPECT_TRUE(WaitUntil([&] { return x.CursorInvisible(); }, 2)) << "hidden while active";
    EXPECT_GT(CpuOver(intro, 1.0), 0.3) << "drawing as fast as it can";

    const Window other = x.TakeFocus();
    EXPECT_TRUE(WaitUntil([&] { return !x.CursorInvisible(); }, 2)) << "shown while inactive";
    // Lets a frame already under way reach the screen before the reference picture is taken.
    Pause(0.3);
    const auto before = x.Grab(g.x, g.y, 640, 480);
    // 0.15 s over 1.5 s is at most a tenth of a core, against the 30% asked for while drawing.
    // This wait also separates the two grabs, so a frame drawn during it would show as a
    // difference.
    EXPECT_LT(CpuOver(intro, 1.5), 0.15) << "asleep while inactive";
    EXPECT_EQ(x.Grab(g.x, g.y, 640, 480), before) << "no frame drawn while inactive";

    // The other window still exists here, so the focus is handed back explicitly rather than by
    // closing it.
    x.GiveFocus(window);
    EXPECT_TRUE(WaitUntil([&] { return x.CursorInvisible(); }, 2)) << "hidden again";
    EXPECT_GT(CpuOver(intro, 1.0), 0.3) << "drawing again";
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0);
    x.DestroyWindow(other);
}

}  // namespace
