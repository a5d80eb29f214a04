/*
 * Runs a private Xvfb server for a test and acts as an X client on it. The constructor finds a
 * free display number, starts the server and connects; the other methods share that one
 * connection, display_, so they need a session whose constructor succeeded. Some read the screen
 * or window properties, others send input or change focus. X errors are ignored process-wide, so a
 * failed request shows up as a return value or an empty result.
 */
#include <X11/Xlib.h>
// Xlib first: the session header names its types without its macros.
#include "window/support/xvfb_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) on literal + string at -O3.
std::string LockPath(int number) {
    return std::string("/tmp/.X").append(std::to_string(number)).append("-lock");
}


// Xlib's default handler ends the process on an X error. Returning instead lets a test survive a
// request on a window that has just vanished.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The pid in the server's lock file. Two sessions that tried the same number
// at once both connect to the one server that won; only the winner owns it.
pid_t LockOwner(int number) {
    // A missing or unreadable lock file gives -1 or 0, never a positive pid, so callers can test
    // for owner > 0.
    std::ifstream lock(LockPath(number));
    long pid = -1;
    lock >> pid;
    return static_cast<pid_t>(pid);
}

// Free, or held by a server that was killed before it could clean up: Xvfb
// takes over such a stale lock and socket itself.
bool DisplayNumberFree(int number) {
    // Without a lock file the number still counts as taken if a socket with that number exists.
    if (!std::filesystem::exists(LockPath(number))) {
        return !std::filesystem::exists(std::string("/tmp/.X11-unix/X").append(std::to_string(number)));
    }
    const pid_t owner = LockOwner(number);
    // Signal 0 only probes the process. ESRCH means the owner is gone; EPERM would mean it is
    // alive under another user, so the number stays taken. The owner > 0 test comes first because
    // kill gives 0 and negative pids a group meaning.
    return owner > 0 && kill(owner, 0) != 0 && errno == ESRCH;
}

}  // namespace

XvfbSession::XvfbSession(const std::string& screen) {
    XSetErrorHandler(IgnoreXErrors);
    // Spread the numbers by process so that test programs running side by side
    // rarely try the same one.
    const int first = 200 + static_cast<int>(getpid() % 400);
    // Tries up to 40 numbers in steps of 7. Pid 1234 gives 1234 % 400 = 34, so the attempts run
    // 234, 241, 248 and on to 507.
    for (int attempt = 0; attempt < 40 && display_ == nullptr; ++attempt) {
        const int number = first + attempt * 7;
        if (!DisplayNumberFree(number)) continue;
        name_ = std::string(":").append(std::to_string(number));
        server_ = StartChild({"Xvfb", name_, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // XOpenDisplay fails until the server listens, so it is retried every 50 ms. If the server
        // exits, the loop ends at once and the next number gets its turn.
        while (display_ == nullptr && std::chrono::steady_clock::now() < deadline && ChildRunning(server_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            display_ = XOpenDisplay(name_.c_str());
        }
        // A connection alone does not prove that our own child answered; the lock file must name
        // its pid.
        if (display_ != nullptr && LockOwner(number) != server_.pid) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        // Drops the failed attempt's child, so that after a last failure the destructor finds no
        // server to signal.
        if (display_ == nullptr) server_ = ChildProcess();
    }
}

XvfbSession::~XvfbSession() {
    // The connection closes before the server is told to stop, because Xlib ends the process when
    // it finds its connection broken.
    if (display_ != nullptr) XCloseDisplay(display_);
    // Asked to end, Xvfb removes its lock file and socket; killed, it leaves
    // them behind in /tmp. server_'s destructor kills it if it does not end.
    if (server_.pid > 0 && kill(server_.pid, SIGTERM) == 0) WaitForChild(server_, 5);
}

std::vector<Window> XvfbSession::TopLevelWindows() {
    std::vector<Window> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Lists direct children of the root only; a window reparented into a frame would not appear
    // here.
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) != 0) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

std::string XvfbSession::Title(Window window) {
    // The raw bytes of WM_NAME, whatever its encoding (SDL stores UTF-8).
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length 256 counts 32-bit units, so at most 1024 bytes of title are read. Only 8-bit data
    // is taken as text; anything else yields an empty title.
    if (XGetWindowProperty(display_, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 8) title.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return title;
}

Window XvfbSession::WaitForWindow(const std::string& title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The body runs before the deadline is checked, so the windows are searched at least once even
    // with a limit of 0 seconds.
    do {
        for (Window window : TopLevelWindows()) {
            XWindowAttributes attributes = {};
            // A window can disappear after it was listed; the attributes call then returns 0 and
            // the search moves on. IsViewable also demands that the window is mapped, not merely
            // created.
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

WindowGeometry XvfbSession::Geometry(Window window) {
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes hold a position relative to the parent, so the window's own origin is
    // translated into root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::vector<unsigned char> XvfbSession::Grab(int x, int y, int width, int height) {
    std::vector<unsigned char> rgb;
    // Reads from the root window, so the result is what the screen shows there, overlapping
    // windows included. A rectangle reaching off the screen makes the request fail, and the caller
    // gets an empty vector.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return rgb;
    rgb.reserve(static_cast<size_t>(width * height * 3));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            // Scales one channel to 0..255 whatever its bit width. For mask 0xF800 the shift is 11
            // and top is 31, so a raw value of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
            const auto channel = [&](unsigned long mask) -> unsigned char {
                // An empty mask has no set bit for the shift loop below to stop at.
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

bool XvfbSession::SendKey(Window window, const std::string& key) {
    const KeySym symbol = XStringToKeysym(key.c_str());
    // Code 0 covers both an unknown key name and a key that the server's keyboard lacks; nothing
    // is sent in either case.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (code == 0) return false;
    XEvent event = {};
    event.xkey.display = display_;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display_);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = code;
    event.xkey.type = KeyPress;
    bool sent = XSendEvent(display_, window, True, KeyPressMask, &event) != 0;
    event.xkey.type = KeyRelease;
    // The send stands before "&& sent", so the release goes out even when the press failed. The
    // result tells that both events were sent, not that the program acted on them.
    sent = XSendEvent(display_, window, True, KeyReleaseMask, &event) != 0 && sent;
    XSync(display_, False);
    return sent;
}

void XvfbSession::SendDeleteWindow(Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // Asks the program to close its window, as a window manager does for the close button. With an
    // empty event mask the message goes to the client that created the window.
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

Window XvfbSession::TakeFocus() {
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes = {};
    // Override-redirect keeps a window manager from intercepting the mapping or placing the
    // window.
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display_, root, 0, 0, 8, 8, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect, &attributes);
    XMapRaised(display_, window);
    // Only a viewable window can receive focus, so the mapping must be processed before GiveFocus.
    // The caller gets the window and can remove it with DestroyWindow.
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    GiveFocus(window);
    return window;
}

void XvfbSession::GiveFocus(Window window) {
    // If this window later stops being viewable, focus reverts to PointerRoot and the keyboard
    // follows the pointer.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XvfbSession::MovePointer(int x, int y) {
    // With the root as destination, x and y are absolute screen coordinates, not an offset from
    // the current position.
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    XSync(display_, False);
}

bool XvfbSession::CursorInvisible() {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    if (cursor == nullptr) return false;
    bool invisible = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        // The top byte of each 32-bit ARGB pixel is its alpha, so one pixel that is not fully
        // transparent makes the cursor visible.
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
        // Xlib delivers 32-bit format items as C longs, which is why the data is read as Atom and
        // not as a 32-bit type. At most 32 states are fetched.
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
        // hints[0] holds the flags and hints[2] the decorations. Flags 2 with decorations 0 gives
        // true; without flag bit 2 the decorations field is not valid and the answer is false.
        off = items >= 3 && (hints[0] & 2) != 0 && hints[2] == 0;  // MWM_HINTS_DECORATIONS, none
        XFree(data);
    }
    return off;
}

WindowGeometry XvfbSession::MinimumSize(Window window) {
    XSizeHints size = {};
    long supplied = 0;
    // All zeros means that the window sets no minimum; min_width and min_height count only when
    // PMinSize is flagged.
    if (XGetWMNormalHints(display_, window, &size, &supplied) == 0 || (size.flags & PMinSize) == 0) return {};
    return {0, 0, size.min_width, size.min_height};
}

WindowGeometry XvfbSession::MaximumSize(Window window) {
    XSizeHints size = {};
    long supplied = 0;
    // As with the minimum, an unset maximum comes back as all zeros, so 0 here means no limit was
    // given.
    if (XGetWMNormalHints(display_, window, &size, &supplied) == 0 || (size.flags & PMaxSize) == 0) return {};
    return {0, 0, size.max_width, size.max_height};
}

void XvfbSession::DestroyWindow(Window window) {
    XDestroyWindow(display_, window);
    // Waits until the server has handled the request, so a following WindowExists no longer finds
    // the window.
    XSync(display_, False);
}

int CountLit(const std::vector<unsigned char>& rgb) {
    int lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        // The threshold of 8 treats the darkest step of a 5-bit channel as black: 1 * 255 / 31 = 8
        // is not counted, while 2 * 255 / 31 = 16 is.
        if (rgb[i] > 8 || rgb[i + 1] > 8 || rgb[i + 2] > 8) ++lit;
    }
    return lit;
}
