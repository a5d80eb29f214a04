// The present step's cost on the headless GL context: the 640x480 picture
// scaled into a 1920x1080 frame by each scaling mode, against the floor of one
// 640x480 texture drawn as one linear 1440x1080 quad; and the comparison with
// the picture on screen that each pass makes (platform/desktop/picture_change.h).
//   quenmar_present_bench [benchmark flags]
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/desktop/picture_change.h"
#include "platform/desktop/picture_scaling.h"
#include "platform/platform.h"
#include "platform/sdl/show_picture.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct PresentBenchState {
    unsigned frame, colour;
    unsigned texture;  // the floor's picture
};

PresentBenchState bench = {};

// Fills both sources with the same noise: the floor's own texture and, by drawing that texture,
// the show's picture. The fixed seed gives the same pixels in each run. It leaves texturing
// enabled and both matrices at identity, which BM_Floor draws with and does not set itself.
void FillPicture() {
    std::mt19937 random(5);
    std::vector<uint8_t> noise(640 * 480 * 4);
    for (uint8_t& v : noise) v = static_cast<uint8_t>(random() & 0xff);
    glGenTextures(1, &bench.texture);
    glBindTexture(GL_TEXTURE_2D, bench.texture);
    // The default minifying filter expects mipmaps, and only level 0 is uploaded, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
    // The same noise in the show's picture.
    BindShowPicture();
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0), glVertex2i(-1, -1);
    glTexCoord2i(1, 0), glVertex2i(1, -1);
    glTexCoord2i(1, 1), glVertex2i(1, 1);
    glTexCoord2i(0, 1), glVertex2i(-1, 1);
    glEnd();
    // Waits for the drawing here, so that it does not spill into the first timed pass.
    glFinish();
}

void BM_Floor(benchmark::State& state) {
    const FramebufferCalls& gl = ShowPictureCalls();
    for (auto _ : state) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, bench.frame);
        // A 4:3 picture at full height is 1080 * 640 / 480 = 1440 wide, and (1920 - 1440) / 2 =
        // 240 centres it.
        glViewport(240, 0, 1440, 1080);
        glBindTexture(GL_TEXTURE_2D, bench.texture);
        glBegin(GL_QUADS);
        glTexCoord2i(0, 0), glVertex2i(-1, -1);
        glTexCoord2i(1, 0), glVertex2i(1, -1);
        glTexCoord2i(1, 1), glVertex2i(1, 1);
        glTexCoord2i(0, 1), glVertex2i(-1, 1);
        glEnd();
        // GL may queue commands and return, so without the wait the loop would time little more
        // than their submission.
        glFinish();
    }
    BindShowPicture();
}

void BM_Scaling(benchmark::State& state, Scaling scaling) {
    // One scaler serves all the passes of a run and is dropped after the loop, which keeps its
    // clean-up out of the timing.
    PictureScaler scaler = {};
    scaler.scaling = scaling;
    for (auto _ : state) {
        ScaleShowPicture(&scaler, bench.frame, kWidth, kHeight);
        glFinish();
    }
    DropPictureScaler(&scaler);
    BindShowPicture();
}

void BM_Comparison(benchmark::State& state) {
    PictureChange change;
    // The call before the loop gives the state a picture to compare with. Nothing is drawn between
    // calls, so the timed ones meet an unchanged picture.
    ShowPictureChanged(&change);
    for (auto _ : state) benchmark::DoNotOptimize(ShowPictureChanged(&change));
}

}  // namespace

int main(int argc, char** argv) {
    if (OpenOffscreenTarget(640, 480) != 0) return 1;
    // Needs the context opened above, and must fill bench.frame before the benchmarks draw into
    // it.
    if (MakeColourFramebuffer(kWidth, kHeight, &bench.frame, &bench.colour) != 0) return 1;
    FillPicture();
    // Wall time is what counts here: CPU time would miss the time this thread spends blocked in
    // glFinish.
    benchmark::RegisterBenchmark("present/floor", BM_Floor)->UseRealTime();
    benchmark::RegisterBenchmark("present/sharp", BM_Scaling, Scaling::kSharp)->UseRealTime();
    benchmark::RegisterBenchmark("present/smooth", BM_Scaling, Scaling::kSmooth)->UseRealTime();
    benchmark::RegisterBenchmark("present/integer", BM_Scaling, Scaling::kInteger)->UseRealTime();
    benchmark::RegisterBenchmark("present/comparison", BM_Comparison)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseOffscreenTarget();
    return 0;
}
