// A private X server for one test: Xvfb on a display number it picks itself, the test's
// own connection to it, and the few looks at windows the tests need.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

// Xlib's own headers stay out of the tests: their macros (None, Status, ...)
// clash with GoogleTest's names.
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

struct WindowGeometry {
    int x, y, width, height;
};

class XvfbSession {
public:
    // screen like "640x480x16". Check ok() before use.
    explicit XvfbSession(const std::string& screen);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }
    // "DISPLAY=:N", for the environment of a child.
    std::string displayVariable() const { return std::string("DISPLAY=").append(name_); }

    // The first top-level window with this exact title, waiting up to `seconds`; 0 when none.
    Window WaitForWindow(const std::string& title, double seconds);
    bool WindowExists(Window window);
    WindowGeometry Geometry(Window window);
    std::vector<Window> TopLevelWindows();
    std::string Title(Window window);

    // RGB of a rectangle of the root window, top row first.
    std::vector<unsigned char> Grab(int x, int y, int width, int height);

    // A key press and release sent straight to the window, whatever has the focus.
    bool SendKey(Window window, const std::string& key);
    // Alt held down while the key is pressed and released.
    bool SendAltKey(Window window, const std::string& key);
    // What a window manager does when the user drags the window's border.
    void ResizeWindow(Window window, int width, int height);
    // "name/class" of WM_CLASS.
    std::string WindowClass(Window window);
    // True when the window carries an icon of its own (_NET_WM_ICON).
    bool HasIcon(Window window);
    // What a window manager does when the user clicks the close box.
    void SendDeleteWindow(Window window);

    // Opens a small window of our own in a corner and gives it the keyboard focus.
    Window TakeFocus();
    void GiveFocus(Window window);
    void MovePointer(int x, int y);
    // True when the cursor currently shown is fully transparent.
    bool CursorInvisible();

    // True when the window's _NET_WM_STATE holds this state atom.
    bool HasWindowState(Window window, const char* state);
    // True when the window asks the window manager for no decorations.
    bool DecorationsOff(Window window);
    // The window's minimum and maximum size hints; zeros when it has none.
    WindowGeometry MinimumSize(Window window);
    WindowGeometry MaximumSize(Window window);
    void DestroyWindow(Window window);

private:
    ChildProcess server_;
    Display* display_ = nullptr;
    std::string name_;
};

// Counts the pixels of an RGB block that are not black.
int CountLit(const std::vector<unsigned char>& rgb);
