// Frame cost of each scene against its floor (the same pixels drawn one batch
// per layer, floor_frames.h) and against an empty clear-and-swap frame, on the
// headless GL context. The clock stands still during the timing, so every frame
// of a benchmark draws the same picture.
//
//   quenmar_frame_bench [benchmark flags]   the timings
//   quenmar_frame_bench --check [DIR]       does each floor draw the intro's pixels?
//                                           (DIR: each scene's frame as raw RGBA,
//                                           640x480, bottom row first)
//   quenmar_frame_bench --digest FILE       a hash of every frame of the first 100 s
//                                           at 60 fps, to show a change drew nothing new
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "timeline/show_driver.h"
#include "app/view.h"
#include "bench/bench_show.h"
#include "bench/floor_frames.h"

namespace {

struct SceneMoment {
    const char* name;
    uint32_t showMs;
    void (*floor)();
};

// Mid-flash of the last, longest credits page; the falling half of the
// transition with the swarm under the flash; the swarm between two shapes.
constexpr SceneMoment kMoments[] = {
    {"credits", 21150, DrawCreditsFloor},
    {"logo", 28000, DrawLogoFloor},
    {"particles", 45000, DrawParticlesFloor},
};

// Frames of the replay that leads to a moment: coarse, the drawing costs nothing.
constexpr uint32_t kReplayFrameMs = 40;

// 0; 1 when the assets did not load.
int GoTo(const SceneMoment& moment) {
    if (ReplayShowTo(moment.showMs, kReplayFrameMs) != 0) return 1;
    DrawIntroFrame();  // the timers that fell due on the last step are settled
    return 0;
}

void DrawFloorFrame(void (*floor)()) {
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    floor();
    glPopMatrix();
    glFlush();
    PresentFrame();
    glFinish();
}

void BM_Empty(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        PresentFrame();
        glFinish();
    }
}

// With a 1x1 scissor (the "calls" benchmarks) hardly a pixel is filled: what
// is left is the cost of the drawing calls, where the intro and its floor differ.
void ScissorFor(bool calls) {
    if (!calls) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
}

void BM_Intro(benchmark::State& state, const SceneMoment* moment, bool calls) {
    if (GoTo(*moment) != 0) {
        state.SkipWithError("the assets did not load");
        return;
    }
    ScissorFor(calls);
    for (auto _ : state) DrawIntroFrame();
    glDisable(GL_SCISSOR_TEST);
}

void BM_Floor(benchmark::State& state, const SceneMoment* moment, bool calls) {
    if (GoTo(*moment) != 0) {
        state.SkipWithError("the assets did not load");
        return;
    }
    ScissorFor(calls);
    for (auto _ : state) DrawFloorFrame(moment->floor);
    glDisable(GL_SCISSOR_TEST);
}

void RegisterAll() {
    benchmark::RegisterBenchmark("empty", BM_Empty)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const SceneMoment& moment : kMoments) {
        for (bool calls : {false, true}) {
            const std::string suffix = calls ? "-calls" : "";
            benchmark::RegisterBenchmark((std::string(moment.name) + "/intro" + suffix).c_str(), BM_Intro, &moment,
                                         calls)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((std::string(moment.name) + "/floor" + suffix).c_str(), BM_Floor, &moment,
                                         calls)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

// Exit 0 when every floor drew the intro's pixels; prints one line per scene.
int CheckFloors(const char* saveDir) {
    std::printf("gl %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    int differ = 0;
    for (const SceneMoment& moment : kMoments) {
        if (GoTo(moment) != 0) return 1;
        DrawIntroFrame();
        RenderFrame();
        const std::vector<unsigned char> intro = ReadFrame();
        PresentFrame();
        DrawFloorFrame(moment.floor);
        glClear(GL_COLOR_BUFFER_BIT);
        glPushMatrix();
        moment.floor();
        glPopMatrix();
        const std::vector<unsigned char> floor = ReadFrame();
        PresentFrame();
        if (saveDir != nullptr) {
            const std::string path = std::string(saveDir) + "/" + moment.name + ".rgba";
            if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
                std::fwrite(intro.data(), 1, intro.size(), out);
                std::fclose(out);
            }
        }
        size_t bytes = 0, lit = 0;
        for (size_t i = 0; i < intro.size(); ++i) {
            if (intro[i] != floor[i]) ++bytes;
            if (intro[i] != 0 && i % 4 != 3) ++lit;
        }
        std::printf("floor %s %s %zu %zu\n", moment.name, bytes == 0 ? "identical" : "differs", bytes, lit);
        if (bytes != 0) differ = 1;
    }
    return differ;
}

uint64_t Fnv1a(const std::vector<unsigned char>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The show at 60 fps (16, 17, 17 ms) from its first frame, every frame hashed.
int WriteDigest(const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return 1;
    if (ReplayShowTo(0, 1) != 0) {
        std::fclose(out);
        return 1;
    }
    for (uint32_t frame = 0; ShowTime() < 100000; ++frame) {
        DrawShowFrameAt(ShowTime() + (frame % 3 == 0 ? 16 : 17));
        glFinish();
        std::fprintf(out, "%u %016llx\n", ShowTime(), static_cast<unsigned long long>(Fnv1a(ReadFrame())));
        PresentFrame();
    }
    std::fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (OpenBenchShow() != 0) return 1;
    int result = 0;
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        result = CheckFloors(argc >= 3 ? argv[2] : nullptr);
    } else if (argc >= 3 && std::strcmp(argv[1], "--digest") == 0) {
        result = WriteDigest(argv[2]);
    } else {
        RegisterAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    CloseBenchShow();
    return result;
}
