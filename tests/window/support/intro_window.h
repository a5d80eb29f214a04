// What every window test does around the real program: its window's title, the
// environment it runs in on the test's own X server, starting it, and polling
// the screen until something shows.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "window/support/xvfb_session.h"

inline constexpr const char* kIntroTitle = "Quenmar#1 intro";
inline constexpr const char* kCaptureTitle = "Quenmar#1 intro capture";

// In a sanitizer build the GL driver, unloaded at exit, leaves allocations
// LeakSanitizer cannot name; the program's own memory is checked by the
// in-process tests, so a child stops on memory errors only. The link-order
// check is off for the children a test preloads a library into.
inline constexpr const char* kChildSanitizerOptions =
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0";

inline void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Polls every 50 ms until `condition` holds; false when `seconds` pass first.
template <typename Condition>
bool WaitUntil(Condition condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Pause(0.05);
    }
    return true;
}

// The program on `x`'s display, on the driver the desktop gives (no driver
// named, no Wayland), with the dummy audio driver; `extra` comes after, so
// its entries win.
EnvChanges IntroEnvironment(const XvfbSession& x, const EnvChanges& extra = {});

// The intro's binary with `arguments`, in IntroEnvironment(x, extra).
ChildProcess StartIntro(const XvfbSession& x, const std::vector<std::string>& arguments = {},
                        const EnvChanges& extra = {});
