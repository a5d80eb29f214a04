// Memory over a long show: the real frames on the manual clock, coarse (a few
// per second of show time) and drawn into a 1x1 scissor so that a day of show
// time passes in a minute or two. Prints the heap in use (mallinfo2) and the
// resident set at one minute and at 24 hours, and the peak resident set.
//   quenmar_memory_bench [FRAME_MS]
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_show.h"

namespace {

// kB of a /proc/self/status line such as "VmRSS:".
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Report(const char* when) {
    std::printf("memory %s heap_bytes %zu rss_kb %ld\n", when, HeapInUse(), StatusKb("VmRSS:"));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t frameMs = argc >= 2 ? static_cast<uint32_t>(std::atoi(argv[1])) : 100;
    if (OpenBenchShow() != 0) return 1;
    if (ReplayShowTo(60u * 1000u, frameMs) != 0) {
        CloseBenchShow();
        return 1;
    }
    Report("1min");
    // The hours between show whether anything grows steadily or only settles.
    for (uint32_t hour : {1u, 2u, 6u, 12u, 24u}) {
        PlayCheaplyTo(hour * 3600u * 1000u, frameMs);
        Report((std::to_string(hour) + "h").c_str());
    }
    std::printf("memory peak rss_kb %ld\n", StatusKb("VmHWM:"));
    CloseBenchShow();
    return 0;
}
