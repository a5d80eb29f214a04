/*
 * Runs a private Xvfb server and lets a test look at and act on its windows: find them by title,
 * read properties and pixels, send keys, move focus and pointer. The constructor starts the
 * server, learns its display number through a pipe and opens the one connection that the methods
 * share. They use display_ without testing it, so they need a session whose connection was opened.
 * Most requests that change something end in XSync, so the server has carried them out on return,
 * though the program under test may not have reacted yet.
 */
#include <X11/Xlib.h>
// Xlib first: the session header names its types without its macros.
#include "harness/xvfb_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Xlib's default handler ends the process on any error. A window can vanish between being listed
// and being asked about, and with this handler such a query merely fails. The handler applies to
// the whole process, not to one display.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The display number Xvfb writes to the pipe once it listens, or "" when it
// writes none within `seconds`.
std::string ReadDisplayNumber(int fd, double seconds) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready = {fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is checked even when nothing arrives.
        if (poll(&ready, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;  // the server ended
        if (c == '\n') return number;
        number.push_back(c);
    }
    return "";
}

}  // namespace

XvfbSession::XvfbSession(const std::string& screen) {
    XSetErrorHandler(IgnoreXErrors);
    // Xvfb picks a free display number itself and writes it to the pipe: no
    // guessing at numbers another test's server may be taking at that moment.
    int fds[2] = {-1, -1};
    // Plain pipe, because the write end must reach Xvfb under the number given on its command
    // line; only the read end is then marked close-on-exec.
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Without -noreset the server would reset itself each time its last client disconnects.
    server_ = StartChild({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                          "-noreset"});
    // With our copy of the write end gone, an Xvfb that dies early shows as end of file at once
    // rather than after the full 10 seconds.
    close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0], 10);
    close(fds[0]);
    if (number.empty()) {
        server_ = ChildProcess();
        return;
    }
    name_ = std::string(":").append(number);
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) server_ = ChildProcess();
}

XvfbSession::~XvfbSession() {
    // Closed while the server still runs: XCloseDisplay talks to it, and a broken connection makes
    // Xlib end the process.
    if (display_ != nullptr) XCloseDisplay(display_);
    // Asked to end, Xvfb removes its lock file and socket; killed, it leaves
    // them behind in /tmp. server_'s destructor kills it if it does not end.
    if (server_.pid > 0 && kill(server_.pid, SIGTERM) == 0) WaitForChild(server_, 5);
}

// The root's direct children, lowest in the stack first, whether mapped or not. Under a window
// manager that reparents, these would be its frames.
std::vector<Window> XvfbSession::TopLevelWindows() {
    std::vector<Window> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

std::string XvfbSession::Title(Window window) {
    // The raw bytes of WM_NAME, whatever its encoding (SDL stores UTF-8), or
    // of _NET_WM_NAME where that is all there is (weston's output window).
    std::string title;
    for (const Atom name : {static_cast<Atom>(XA_WM_NAME), XInternAtom(display_, "_NET_WM_NAME", False)}) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 256 of them give at most 1024 bytes of title; a
        // longer one is cut and would not match in WaitForWindow.
        if (XGetWindowProperty(display_, window, name, 0, 256, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            if (format == 8) title.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
        if (!title.empty()) break;
    }
    return title;
}

// Looks at least once, even with 0 seconds, then every 50 ms. The title must match exactly and the
// window be viewable, that is, mapped along with its ancestors. 0 means none turned up in time.
Window XvfbSession::WaitForWindow(const std::string& title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        for (Window window : TopLevelWindows()) {
            XWindowAttributes attributes = {};
            if (Title(window) == title && XGetWindowAttributes(display_, window, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                return window;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool XvfbSession::WindowExists(Window window) {
    for (Window w : TopLevelWindows()) {
        if (w == window) return true;
    }
    return false;
}

// The attributes give a position relative to the parent, so the window's own corner (0, 0) is
// translated to root coordinates instead. A window that is already gone gives zeros.
WindowGeometry XvfbSession::Geometry(Window window) {
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// Reads from the root window, so whatever covers a window is in the picture too. Returns three
// bytes a pixel, row by row, or nothing when the image cannot be had, as for a rectangle reaching
// beyond the screen.
std::vector<unsigned char> XvfbSession::Grab(int x, int y, int width, int height) {
    std::vector<unsigned char> rgb;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return rgb;
    rgb.reserve(static_cast<size_t>(width * height * 3));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            // Shifts the channel down to bit 0 and scales its range to 0..255. With a mask of
            // 0xF800 the shift is 11 and top is 31, so a value of 16 becomes 16 * 255 / 31 = 131;
            // an 8-bit channel comes out unchanged. An empty mask must return early, as the search
            // for its lowest bit would never end.
            const auto channel = [&](unsigned long mask) -> unsigned char {
                if (mask == 0) return 0;
                int shift = 0;
                while (((mask >> shift) & 1u) == 0) ++shift;
                const unsigned long top = mask >> shift;
                return static_cast<unsigned char>(((pixel & mask) >> shift) * 255u / top);
            };
            rgb.push_back(channel(image->red_mask));
            rgb.push_back(channel(image->green_mask));
            rgb.push_back(channel(image->blue_mask));
        }
    }
    XDestroyImage(image);
    return rgb;
}

namespace {

// The event goes straight to the window, wherever the focus is, and carries the mark of a sent
// event, which some programs ignore. A true result means only that the request was formed, not
// that the window received it.
bool SendKeyEvent(Display* display, Window window, KeyCode code, int type, unsigned state) {
    XEvent event = {};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    event.xkey.state = state;
    event.xkey.type = type;
    return XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
}

// Takes X keysym names such as "Return" or "Alt_L", case included. 0 means that the name is
// unknown or that no key on this keyboard produces it.
KeyCode CodeOf(Display* display, const std::string& key) {
    const KeySym symbol = XStringToKeysym(key.c_str());
    return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

}  // namespace

bool XvfbSession::SendKey(Window window, const std::string& key) {
    const KeyCode code = CodeOf(display_, key);
    if (code == 0) return false;
    bool sent = SendKeyEvent(display_, window, code, KeyPress, 0);
    // The call stands before "&& sent" so that the release goes out even if the press failed;
    // otherwise the key would seem held.
    sent = SendKeyEvent(display_, window, code, KeyRelease, 0) && sent;
    XSync(display_, False);
    return sent;
}

bool XvfbSession::SendAltKey(Window window, const std::string& key) {
    const KeyCode alt = CodeOf(display_, "Alt_L");
    const KeyCode code = CodeOf(display_, key);
    if (alt == 0 || code == 0) return false;
    // An X key event carries the modifiers as they were just before it: none yet for the press of
    // Alt, Mod1 for everything after, its own release included.
    bool sent = SendKeyEvent(display_, window, alt, KeyPress, 0);
    sent = SendKeyEvent(display_, window, code, KeyPress, Mod1Mask) && sent;
    sent = SendKeyEvent(display_, window, code, KeyRelease, Mod1Mask) && sent;
    sent = SendKeyEvent(display_, window, alt, KeyRelease, Mod1Mask) && sent;
    XSync(display_, False);
    return sent;
}

// On return the server has handled the request, but the window's program may still have to redraw
// at the new size.
void XvfbSession::ResizeWindow(Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

std::string XvfbSession::WindowClass(Window window) {
    XClassHint hint = {};
    std::string both;
    // The result is the instance name, a slash and the class name; it stays empty when the window
    // has no WM_CLASS.
    if (XGetClassHint(display_, window, &hint) != 0) {
        both = std::string(hint.res_name != nullptr ? hint.res_name : "") + "/" +
               (hint.res_class != nullptr ? hint.res_class : "");
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    return both;
}

bool XvfbSession::HasIcon(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    bool found = false;
    // Two values, the width and height that an icon starts with, are enough to show there is one;
    // the pixels are not fetched.
    if (XGetWindowProperty(display_, window, icon, 0, 2, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success && data != nullptr) {
        found = items == 2 && format == 32;
        XFree(data);
    }
    return found;
}

// Asks the window to close as a window manager would; its program decides what to do. With an
// empty event mask the message goes to the client that created the window. XFlush sends it without
// waiting for the server.
void XvfbSession::SendDeleteWindow(Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

// Makes a small window of our own and moves the focus there, so that another window loses it.
// Override-redirect keeps a window manager from handling it. The caller gets the window and can
// remove it with DestroyWindow.
Window XvfbSession::TakeFocus() {
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display_, root, 0, 0, 8, 8, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect, &attributes);
    XMapRaised(display_, window);
    // The server refuses focus to a window that is not viewable, so the mapping has to be done
    // first.
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    GiveFocus(window);
    return window;
}

void XvfbSession::GiveFocus(Window window) {
    // If the focused window goes away, the focus follows the pointer instead of being lost.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XvfbSession::MovePointer(int x, int y) {
    // With no source window the move is absolute, in root coordinates.
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
}

bool XvfbSession::CursorInvisible() {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    if (cursor == nullptr) return false;
    bool invisible = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        // The top byte of each ARGB pixel is its alpha, so a single pixel that is not fully
        // transparent makes the cursor visible. A cursor that could not be read counts as visible
        // too.
        if ((cursor->pixels[i] >> 24) != 0) invisible = false;
    }
    XFree(cursor);
    return invisible;
}

bool XvfbSession::HasWindowState(Window window, const char* state) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom wanted = XInternAtom(display_, state, False);
    bool found = false;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM,
                           &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands out 32-bit property items as longs, even where a long has 64 bits, so they
        // can be read as Atom. A property of another type gives no items.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) found = found || atoms[i] == wanted;
        XFree(data);
    }
    return found;
}

bool XvfbSession::DecorationsOff(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    bool off = false;
    if (XGetWindowProperty(display_, window, motif, 0, 5, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
        const auto* hints = reinterpret_cast<const long*>(data);
        // The items are flags, functions and decorations; bit 2 of the flags says that the third
        // one counts. So 2, 0, 0 gives true, while 2, 0, 1 or a window without the property gives
        // false.
        off = items >= 3 && (hints[0] & 2) != 0 && hints[2] == 0;  // MWM_HINTS_DECORATIONS, none
        XFree(data);
    }
    return off;
}

// Only the size fields carry meaning; all zeros mean that the window states no minimum.
WindowGeometry XvfbSession::MinimumSize(Window window) {
    XSizeHints size = {};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &size, &supplied) == 0 || (size.flags & PMinSize) == 0) return {};
    return {0, 0, size.min_width, size.min_height};
}

// As MinimumSize, with all zeros for no stated maximum.
WindowGeometry XvfbSession::MaximumSize(Window window) {
    XSizeHints size = {};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &size, &supplied) == 0 || (size.flags & PMaxSize) == 0) return {};
    return {0, 0, size.max_width, size.max_height};
}

// The server removes the window outright; unlike with SendDeleteWindow, its program is not asked.
void XvfbSession::DestroyWindow(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

// Counts pixels with a channel above 8 in RGB bytes as Grab returns them: (9, 0, 0) counts, (8, 8,
// 8) is still dark. An empty grab gives 0, and an incomplete last pixel is left out.
int CountLit(const std::vector<unsigned char>& rgb) {
    int lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (rgb[i] > 8 || rgb[i + 1] > 8 || rgb[i + 2] > 8) ++lit;
    }
    return lit;
}
