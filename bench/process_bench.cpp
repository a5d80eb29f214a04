// Whole-process figures, each measured side by side in one run:
//   quenmar_process_bench startup INTRO BARE STAMP_LIB RUNS
//     exec to the first presented frame of the intro and of the bare program,
//     alternating, under one Xvfb; prints the medians in ms.
//   quenmar_process_bench active INTRO SECONDS [--screen WxH] [ARG...]
//     CPU seconds the intro started with ARGs uses over SECONDS with the focus,
//     on an Xvfb screen of WxH (1920x1080 unless given).
//   quenmar_process_bench inactive INTRO SECONDS
//     CPU seconds the windowed intro uses over SECONDS while it has the focus,
//     then over SECONDS after another window took it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/child_process.h"
#include "harness/xvfb_session.h"

namespace {

long long MonotonicNs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Ms from just before the start to the first presented frame; negative on failure.
double TimeToFirstFrame(XvfbSession& x, const std::string& program, const std::string& stampLib,
                        const std::string& stampPath) {
    std::remove(stampPath.c_str());
    const long long start = MonotonicNs();
    ChildProcess child = StartChild({program}, {x.displayVariable(), "LD_PRELOAD=" + stampLib,
                                                "QUENMAR_BENCH_STAMP=" + stampPath, "SDL_AUDIODRIVER=dummy"});
    const int status = WaitForChild(child, 60);
    const std::string stamp = ReadFileBytes(stampPath);
    if (status != 0 || stamp.empty()) {
        std::fprintf(stderr, "startup: %s ended with %d before a frame: %s\n", program.c_str(), status,
                     ReadFileBytes(child.stderrPath).c_str());
        return -1;
    }
    return static_cast<double>(std::atoll(stamp.c_str()) - start) / 1e6;
}

// A server that does not come up in time on a busy machine is tried again.
std::unique_ptr<XvfbSession> StartXvfb(const std::string& screen) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto session = std::make_unique<XvfbSession>(screen);
        if (session->ok()) return session;
    }
    std::fprintf(stderr, "no Xvfb came up\n");
    return nullptr;
}

int Startup(const std::string& intro, const std::string& bare, const std::string& stampLib, int runs) {
    const std::unique_ptr<XvfbSession> server = StartXvfb("640x480x16");
    if (server == nullptr) return 1;
    XvfbSession& x = *server;
    TempDir dir;
    const std::string stamp = dir.path + "/stamp";
    // One unmeasured run each warms the file cache and the X server.
    TimeToFirstFrame(x, intro, stampLib, stamp);
    TimeToFirstFrame(x, bare, stampLib, stamp);
    std::vector<double> introMs, bareMs;
    // A run that shows no frame (the X server busy elsewhere, say) is tried
    // again, twice at most; the pair is timed together either way.
    for (int i = 0, failures = 0; i < runs;) {
        const double a = TimeToFirstFrame(x, intro, stampLib, stamp);
        const double b = a < 0 ? -1 : TimeToFirstFrame(x, bare, stampLib, stamp);
        if (a < 0 || b < 0) {
            if (++failures > 2) {
                std::fprintf(stderr, "startup: runs keep failing to present a frame\n");
                return 1;
            }
            continue;
        }
        ++i;
        introMs.push_back(a);
        bareMs.push_back(b);
    }
    std::printf("startup intro_ms %.2f bare_ms %.2f\n", Median(introMs), Median(bareMs));
    return 0;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double CpuOver(const ChildProcess& child, double seconds) {
    const double before = ChildCpuSeconds(child);
    Pause(seconds);
    return ChildCpuSeconds(child) - before;
}

int Inactive(const std::string& intro, double seconds) {
    const std::unique_ptr<XvfbSession> server = StartXvfb("640x480x24");
    if (server == nullptr) return 1;
    XvfbSession& x = *server;
    ChildProcess child = StartChild({intro, "--windowed"}, {x.displayVariable(), "SDL_AUDIODRIVER=dummy"});
    const Window window = x.WaitForWindow("Quenmar#1 intro", 20);
    if (window == 0) {
        std::fprintf(stderr, "inactive: no window\n");
        return 1;
    }
    Pause(1.0);
    const double active = CpuOver(child, seconds);
    const Window other = x.TakeFocus();
    Pause(0.5);  // the focus change reaches the intro
    const double inactive = CpuOver(child, seconds);
    const bool running = ChildRunning(child);
    x.SendKey(window, "Escape");
    WaitForChild(child, 20);
    x.DestroyWindow(other);
    if (!running) {
        std::fprintf(stderr, "inactive: the intro ended early\n");
        return 1;
    }
    std::printf("inactive seconds %.1f active_cpu_s %.3f inactive_cpu_s %.3f\n", seconds, active, inactive);
    return 0;
}

// CPU seconds per second the intro uses over SECONDS with the focus, started
// with `arguments` on a screen of `screen`, paced as it runs by default.
int Active(const std::string& intro, double seconds, const std::string& screen,
           const std::vector<std::string>& arguments) {
    const std::unique_ptr<XvfbSession> server = StartXvfb(screen + "x24");
    if (server == nullptr) return 1;
    XvfbSession& x = *server;
    std::vector<std::string> argv = {intro};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess child = StartChild(argv, {x.displayVariable(), "SDL_AUDIODRIVER=dummy"});
    const Window window = x.WaitForWindow("Quenmar#1 intro", 20);
    if (window == 0) {
        std::fprintf(stderr, "active: no window\n");
        return 1;
    }
    Pause(2.0);  // past the start-up and the first texture uploads
    const double cpu = CpuOver(child, seconds);
    const bool running = ChildRunning(child);
    x.SendKey(window, "Escape");
    WaitForChild(child, 20);
    if (!running) {
        std::fprintf(stderr, "active: the intro ended early\n");
        return 1;
    }
    std::printf("active seconds %.1f cpu_s %.3f\n", seconds, cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "startup") == 0) return Startup(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (argc == 4 && std::strcmp(argv[1], "inactive") == 0) return Inactive(argv[2], std::atof(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "active") == 0) {
        int first = 4;
        std::string screen = "1920x1080";
        if (argc >= 6 && std::strcmp(argv[4], "--screen") == 0) {
            screen = argv[5];
            first = 6;
        }
        return Active(argv[2], std::atof(argv[3]), screen, std::vector<std::string>(argv + first, argv + argc));
    }
    std::fprintf(stderr,
                 "usage: %s startup INTRO BARE STAMP_LIB RUNS | inactive INTRO SECONDS | active INTRO SECONDS [--screen WxH] [ARG...]\n",
                 argv[0]);
    return 64;
}
