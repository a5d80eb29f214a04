// The real program under the faults a viewer's machine can throw at it: no
// sound card, no display, a close request, a key or a signal in every scene and
// during start-up, the focus lost and regained in every scene.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "window/support/intro_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The upper left of the view: black through the credits and the rising half of
// the flash, the green background from the flash's midpoint on.
int BackgroundLit(XvfbSession& x, int originX = 0, int originY = 0) {
    return CountLit(x.Grab(originX + 10, originY + 80, 80, 20));
}
// The credits logo.
int CreditsLogoLit(XvfbSession& x, int originX = 0, int originY = 0) {
    return CountLit(x.Grab(originX + 110, originY + 106, 450, 150));
}

// The rising half of the logo flash: the whole view one flat, lit colour, the
// credits gone and the background not there yet.
bool LogoFlashShowing(XvfbSession& x, int originX = 0, int originY = 0) {
    const std::vector<unsigned char> view = x.Grab(originX + 10, originY + 80, 620, 320);
    if (CountLit(view) == 0) return false;
    for (size_t i = 3; i < view.size(); ++i) {
        if (view[i] != view[i % 3]) return false;
    }
    return true;
}

// Moments of the show: the credits, the logo flash's rising half, the particle scene.
enum class Moment { kStartUp, kCredits, kLogoFlash, kParticles };
// How long after the window's appearance to look for the moment: the credits
// end about 23.5 s into the show and the flash rises for 3 s.
double SecondsInto(Moment m) {
    switch (m) {
        case Moment::kStartUp: return 0;
        case Moment::kCredits: return 1;
        case Moment::kLogoFlash: return 22;
        case Moment::kParticles: return 32;
    }
    return 0;
}

// Waits until the moment's time and then until the window shows it; true when it does.
bool ReachMoment(XvfbSession& x, Moment m, Clock::time_point shown, int originX = 0, int originY = 0) {
    std::this_thread::sleep_until(shown + std::chrono::duration<double>(SecondsInto(m)));
    switch (m) {
        case Moment::kStartUp: return true;
        case Moment::kCredits: return WaitUntil([&] { return CreditsLogoLit(x, originX, originY) > 2000; }, 10);
        case Moment::kLogoFlash: return WaitUntil([&] { return LogoFlashShowing(x, originX, originY); }, 20);
        case Moment::kParticles: return WaitUntil([&] { return BackgroundLit(x, originX, originY) > 1000; }, 10);
    }
    return false;
}
const char* Name(Moment m) {
    switch (m) {
        case Moment::kStartUp: return "StartUp";
        case Moment::kCredits: return "Credits";
        case Moment::kLogoFlash: return "LogoFlash";
        case Moment::kParticles: return "Particles";
    }
    return "";
}

// Also the case's name.
void PrintTo(Moment m, std::ostream* out) { *out << Name(m); }

enum class Way { kEscape, kF12, kCloseBox, kTerminate, kInterrupt };
const char* Name(Way w) {
    switch (w) {
        case Way::kEscape: return "Escape";
        case Way::kF12: return "F12";
        case Way::kCloseBox: return "CloseBox";
        case Way::kTerminate: return "SIGTERM";
        case Way::kInterrupt: return "SIGINT";
    }
    return "";
}

struct CloseCase {
    Way way;
    Moment moment;
};

// Also the case's name.
void PrintTo(const CloseCase& c, std::ostream* out) { *out << Name(c.way) << "In" << Name(c.moment); }

class CloseInEverySceneTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseInEverySceneTest, RunsTheCloseSequenceAndEndsWithZero) {
    const CloseCase c = GetParam();
    XvfbSession x("640x480x16");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x);
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    const auto shown = Clock::now();
    if (c.moment != Moment::kStartUp) {
        EXPECT_TRUE(ReachMoment(x, c.moment, shown)) << Name(c.moment) << " not seen";
        ASSERT_TRUE(ChildRunning(intro));
    }
    switch (c.way) {
        case Way::kEscape: ASSERT_TRUE(x.SendKey(window, "Escape")); break;
        case Way::kF12: ASSERT_TRUE(x.SendKey(window, "F12")); break;
        case Way::kCloseBox: x.SendDeleteWindow(window); break;
        case Way::kTerminate: ASSERT_EQ(kill(intro.pid, SIGTERM), 0); break;
        case Way::kInterrupt: ASSERT_EQ(kill(intro.pid, SIGINT), 0); break;
    }
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
    EXPECT_FALSE(x.WindowExists(window)) << "the window is gone";
}

std::vector<CloseCase> EveryWayAt(std::initializer_list<Moment> moments) {
    std::vector<CloseCase> cases;
    for (Way w : {Way::kEscape, Way::kF12, Way::kCloseBox, Way::kTerminate, Way::kInterrupt}) {
        for (Moment m : moments) cases.push_back({w, m});
    }
    return cases;
}

// The later scenes are reached in real time, 22 s and more into the show: slow.
INSTANTIATE_TEST_SUITE_P(EachWayEarlyScenes, CloseInEverySceneTest,
                         ::testing::ValuesIn(EveryWayAt({Moment::kStartUp, Moment::kCredits})),
                         ::testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(EachWayLaterScenesSlow, CloseInEverySceneTest,
                         ::testing::ValuesIn(EveryWayAt({Moment::kLogoFlash, Moment::kParticles})),
                         ::testing::PrintToStringParamName());

class FocusInEverySceneTest : public ::testing::TestWithParam<Moment> {};

// Windowed on a larger screen, so that another window can take the focus.
TEST_P(FocusInEverySceneTest, InactiveDrawsNothingAndTheShowResumes) {
    const Moment moment = GetParam();
    XvfbSession x("1280x1024x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--windowed"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    const auto shown = Clock::now();
    const WindowGeometry g = x.Geometry(window);
    EXPECT_TRUE(ReachMoment(x, moment, shown, g.x, g.y)) << Name(moment) << " not seen";

    const Window other = x.TakeFocus();
    Pause(0.5);
    const std::vector<unsigned char> still = x.Grab(g.x, g.y, g.width, g.height);
    Pause(1.5);
    EXPECT_EQ(x.Grab(g.x, g.y, g.width, g.height), still) << "no frame is drawn while inactive";
    x.GiveFocus(window);
    // Drawing again: the picture moves on.
    EXPECT_TRUE(WaitUntil([&] { return x.Grab(g.x, g.y, g.width, g.height) != still; }, 5)) << "drawing again";
    EXPECT_TRUE(ChildRunning(intro));
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
    x.DestroyWindow(other);
}

INSTANTIATE_TEST_SUITE_P(FirstScene, FocusInEverySceneTest, ::testing::Values(Moment::kCredits),
                         ::testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(LaterScenesSlow, FocusInEverySceneTest, ::testing::Values(Moment::kLogoFlash, Moment::kParticles),
                         ::testing::PrintToStringParamName());

// The show's clock runs on while the window is inactive: the first credits page,
// lit when the focus goes, has had its whole flash by the time the focus comes
// back 6 s later, so the first frame drawn then ends it and the next page rises
// from black. Had the clock stood still, the page would go on where it was.
TEST(FaultWindowSlowTest, ShowClockRunsOnWhileInactive) {
    XvfbSession x("1280x1024x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--windowed"});
    const Window window = x.WaitForWindow(kIntroTitle, 20);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    const WindowGeometry g = x.Geometry(window);
    // The start of "Vorlask proudly presents", left of every later page's lines.
    const auto firstPageLit = [&] { return CountLit(x.Grab(g.x + 180, g.y + 257, 70, 11)); };
    ASSERT_TRUE(WaitUntil([&] { return firstPageLit() > 60; }, 10)) << "the first page";
    const Window other = x.TakeFocus();
    Pause(6);
    EXPECT_GT(firstPageLit(), 60) << "the last frame drawn stays on screen";
    x.GiveFocus(window);
    EXPECT_TRUE(WaitUntil([&] { return firstPageLit() == 0; }, 1)) << "the first page is over at once";
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 20), 0);
    x.DestroyWindow(other);
}

// No sound card: the audio device does not open, the program says so in one
// line of its own (not libasound's eight), and the show runs silently, through
// the credits into the particle scene, and closes as ever.
TEST(FaultWindowSlowTest, NoAudioDeviceGivesASilentShowAndOneLine) {
    const std::vector<std::vector<std::string>> devices = {
        {"SDL_AUDIODRIVER=no-such-driver"},
        {"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"},  // a card no machine has
    };
    for (const std::vector<std::string>& device : devices) {
        SCOPED_TRACE(device.back());
        XvfbSession x("640x480x16");
        ASSERT_TRUE(x.ok());
        ChildProcess intro = StartIntro(x, {}, device);
        const Window window = x.WaitForWindow(kIntroTitle, 20);
        ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
        EXPECT_TRUE(WaitUntil([&] { return CreditsLogoLit(x) > 2000; }, 10));
        EXPECT_TRUE(WaitUntil([&] { return BackgroundLit(x) > 1000; }, 45)) << "the particle scene";
        ASSERT_TRUE(x.SendKey(window, "F12"));
        EXPECT_EQ(WaitForChild(intro, 20), 0) << ReadFileBytes(intro.stderrPath);
        const std::string said = ReadFileBytes(intro.stderrPath);
        EXPECT_EQ(said.rfind("quenmar-intro: no sound device could be opened (", 0), 0u) << said;
        EXPECT_TRUE(said.ends_with("); the show plays silent\n")) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

// No display at all: no X server, no Wayland, and no driver asked for by name.
// The first step fails with its code's text; nothing waits for a box nobody sees.
struct NoDisplayCase {
    const char* name;
    std::vector<std::string> arguments;
};

// Also the case's name.
void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, Code255OnStandardErrorAndExitOne) {
    std::vector<std::string> argv = {QUENMAR_BINARY};
    for (const std::string& a : GetParam().arguments) argv.push_back(a);
    ChildProcess intro = StartChild(argv, {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=",
                                           "SDL_AUDIODRIVER=dummy", kChildSanitizerOptions});
    EXPECT_EQ(WaitForChild(intro, 20), 1);
    // The box's text, then the cause and what to do, and nothing else (no
    // word from libwayland on the missing runtime folder).
    EXPECT_EQ(ReadFileBytes(intro.stderrPath),
              "quenmar-intro: Couldn't register window class: no display could be opened (DISPLAY is not set); to "
              "record the show without a display use --capture DIR or --video FILE\n");
}

INSTANTIATE_TEST_SUITE_P(FullscreenAndWindowed, NoDisplayTest,
                         ::testing::Values(NoDisplayCase{"Fullscreen", {}}, NoDisplayCase{"Windowed", {"--windowed"}}),
                         ::testing::PrintToStringParamName());

// With leak checks on (the sanitized build reads them; LSAN_OPTIONS names the
// system libraries' suppressions), a normal quit still ends with 0: nothing of
// ours leaks, and the GL driver's leftovers are named and suppressed.
TEST(FaultWindowTest, NormalQuitEndsWithZeroWithLeakChecksOn) {
    XvfbSession x("640x480x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--windowed"}, {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"});
    const Window window = x.WaitForWindow(kIntroTitle, 30);
    ASSERT_NE(window, 0u) << ReadFileBytes(intro.stderrPath);
    Pause(1);
    ASSERT_TRUE(x.SendKey(window, "Escape"));
    EXPECT_EQ(WaitForChild(intro, 60), 0) << ReadFileBytes(intro.stderrPath);
}

// A start-up error box (--mode-switch where the screen has no 640x480 mode)
// ended by its OK button, by SIGTERM or by SIGINT: every way takes the box down
// and ends the program with the same status, 1, after the display is closed.
struct BoxEnding {
    const char* name;
    int signal;  // 0: the OK button (Return)
};

// Also the case's name.
void PrintTo(const BoxEnding& ending, std::ostream* out) { *out << ending.name; }

class StartupErrorBoxTest : public ::testing::TestWithParam<BoxEnding> {};

TEST_P(StartupErrorBoxTest, EndsLikeTheOkButton) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--mode-switch"});
    const Window box = x.WaitForWindow("Error", 20);
    ASSERT_NE(box, 0u) << ReadFileBytes(intro.stderrPath);
    if (GetParam().signal == 0) {
        ASSERT_TRUE(x.SendKey(box, "Return"));
    } else {
        ASSERT_EQ(kill(intro.pid, GetParam().signal), 0);
    }
    EXPECT_EQ(WaitForChild(intro, 20), 1) << ReadFileBytes(intro.stderrPath);
    EXPECT_TRUE(WaitUntil([&] { return x.WaitForWindow("Error", 0) == 0; }, 10)) << "the box is still up";
    EXPECT_NE(ReadFileBytes(intro.stderrPath).find("quenmar-intro: Couldn't set unsupported mode: "),
              std::string::npos)
        << ReadFileBytes(intro.stderrPath);
}

INSTANTIATE_TEST_SUITE_P(EachWay, StartupErrorBoxTest,
                         ::testing::Values(BoxEnding{"OkButton", 0}, BoxEnding{"SIGTERM", SIGTERM},
                                           BoxEnding{"SIGINT", SIGINT}),
                         ::testing::PrintToStringParamName());

// The program killed while its start-up error box is up, by a signal it does
// not catch: the box (its process and SDL's own) goes with it, within 2 s.
class StartupErrorBoxOfAKilledProgramTest : public ::testing::TestWithParam<BoxEnding> {};

TEST_P(StartupErrorBoxOfAKilledProgramTest, GoesWithIt) {
    XvfbSession x("1920x1080x24");
    ASSERT_TRUE(x.ok());
    ChildProcess intro = StartIntro(x, {"--mode-switch"});
    const Window box = x.WaitForWindow("Error", 20);
    ASSERT_NE(box, 0u) << ReadFileBytes(intro.stderrPath);
    ASSERT_EQ(kill(intro.pid, GetParam().signal), 0);
    EXPECT_EQ(WaitForChild(intro, 20), 128 + GetParam().signal);
    // Beyond the 2 s allowed, a second for this poll on a loaded machine.
    const auto killed = Clock::now();
    const bool gone = WaitUntil([&] { return x.WaitForWindow("Error", 0) == 0; }, 3);
    EXPECT_TRUE(gone) << "the box is still up";
    if (gone) {
        std::printf("%s: the box went %.3f s after the program ended\n", GetParam().name,
                    std::chrono::duration<double>(Clock::now() - killed).count());
    }
}

INSTANTIATE_TEST_SUITE_P(EachSignal, StartupErrorBoxOfAKilledProgramTest,
                         ::testing::Values(BoxEnding{"SIGKILL", SIGKILL}, BoxEnding{"SIGHUP", SIGHUP}),
                         ::testing::PrintToStringParamName());

}  // namespace
