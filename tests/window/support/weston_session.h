// A Wayland compositor for one test: Debian's weston on its x11 backend with
// the pixman renderer, nested in the test's own Xvfb (weston's headless
// backend offers no seat, and SDL's wayland driver needs one). Its output is a
// window on the X server, so the tests look at it and send it keys there.
#pragma once

#include <string>

#include "support/child_process.h"
#include "window/support/xvfb_session.h"

class WestonSession {
public:
    // An output of width x height on the X server of `x`. Check ok() before use.
    WestonSession(XvfbSession& x, int width, int height);
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    bool ok() const { return output_ != 0; }
    // The X window that shows weston's output, at (0, 0) of the screen.
    Window output() const { return output_; }
    // What a Wayland client's environment needs: WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
    // SDL's wayland driver, and no X display.
    std::vector<std::string> clientEnvironment() const;
    std::string log() const { return ReadFileBytes(server_.stderrPath); }

private:
    TempDir runtimeDir_;
    std::string socket_;
    ChildProcess server_;
    Window output_ = 0;
};
