/*
 * Runs a nested weston for the lifetime of one object. The constructor starts it on the given X
 * server, waits for its Wayland socket and then for its output window. Each early return leaves
 * output_ at 0, which ok() reports as failure.
 */
#include "window/support/weston_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

WestonSession::WestonSession(XvfbSession& x, int width, int height) {
    if (!x.ok() || runtimeDir_.path.empty()) return;
    chmod(runtimeDir_.path.c_str(), 0700);  // Wayland wants a private runtime directory
    socket_ = "quenmar-" + std::to_string(getpid());
    server_ = StartChild({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket_,
                          "--width=" + std::to_string(width), "--height=" + std::to_string(height), "--idle-time=0"},
                         {x.displayVariable(), "XDG_RUNTIME_DIR=" + runtimeDir_.path, "WAYLAND_DISPLAY="});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string socketPath = runtimeDir_.path + "/" + socket_;
    // Stops early when weston exits, so a failed start does not use up the 20 seconds.
    while (!std::filesystem::exists(socketPath) && std::chrono::steady_clock::now() < deadline &&
           ChildRunning(server_)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!std::filesystem::exists(socketPath)) return;
    output_ = x.WaitForWindow("Weston Compositor - screen0", 10);
}

WestonSession::~WestonSession() {
    if (server_.pid > 0) {
        // Runs before the members are destroyed, so the runtime directory still exists while
        // weston shuts down.
        kill(server_.pid, SIGTERM);
        WaitForChild(server_, 5);
    }
}

std::vector<std::string> WestonSession::clientEnvironment() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtimeDir_.path, "SDL_VIDEODRIVER=wayland",
            "DISPLAY="};
}
