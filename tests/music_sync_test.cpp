// The built-in module keeps time with the show: on the 60 fps capture timeline
// a credits page changes every 4700 ms, each on the first row of a bar, and
// the chorus drops with a crash on the transition flash's brightest frame.
// The module is played by libopenmpt as the renderer plays it, one sample at a
// time around each moment, and the order and row that start there are read
// back, so a change to the score cannot lose the sync unnoticed.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "assets/resource_table.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int kBarRows = 16;
// A page may change up to 30 ms off its bar's first row, the crash up to 50 ms
// off the flash's peak.
constexpr int64_t kPageTolerance = kRate * 30 / 1000;
constexpr int64_t kAccentTolerance = kRate * 50 / 1000;

// Frame k of a 60 fps capture shows the show at floor(k * 1000 / 60) ms and
// brings floor(k * 44100 / 60) samples with it.
constexpr int64_t FrameSample(int64_t frame) { return frame * kRate / 60; }

struct ModuleCloser {
    void operator()(openmpt_module* m) const { openmpt_module_destroy(m); }
};
using ModulePtr = std::unique_ptr<openmpt_module, ModuleCloser>;

ModulePtr OpenShowModule() {
    const EmbeddedResource* module = FindEmbeddedResource(108, kResourceTypeRCDATA);
    if (module == nullptr) return nullptr;
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    return ModulePtr(openmpt_module_create_from_memory2(module->data, module->size, openmpt_log_func_silent,
                                                        nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                        nullptr, ctls));
}

struct RowStart {
    int64_t sample;  // the first sample the row plays
    int order, row;
};

// Plays the module from its start and finds the row that starts nearest to
// `target`, looking up to `reach` samples either side.
RowStart NearestRowStart(int64_t target, int64_t reach) {
    ModulePtr module = OpenShowModule();
    RowStart best = {-1, -1, -1};
    if (module == nullptr) return best;
    int16_t pcm[2 * 4096];
    int64_t at = 0;
    const int64_t from = target - reach;
    while (at < from) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(4096, from - at));
        at += static_cast<int64_t>(openmpt_module_read_interleaved_stereo(module.get(), kRate, want, pcm));
    }
    int order = openmpt_module_get_current_order(module.get());
    int row = openmpt_module_get_current_row(module.get());
    for (; at <= target + reach; ++at) {
        // After sample `at` is played the position tells the row it belongs to.
        openmpt_module_read_interleaved_stereo(module.get(), kRate, 1, pcm);
        const int o = openmpt_module_get_current_order(module.get());
        const int r = openmpt_module_get_current_row(module.get());
        if (o != order || r != row) {
            if (best.sample < 0 || std::llabs(at - target) < std::llabs(best.sample - target)) best = {at, o, r};
            order = o;
            row = r;
        }
    }
    return best;
}

double Milliseconds(int64_t samples) { return static_cast<double>(samples) * 1000.0 / kRate; }

}  // namespace

TEST(MusicSyncTest, EveryPageChangesOnTheFirstRowOfABar) {
    ASSERT_NE(OpenShowModule(), nullptr);
    // Pages end on frames 282, 564, ... (4700 ms each); the fifth ends the credits.
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const int64_t moment = FrameSample(282 * page);
        const RowStart start = NearestRowStart(moment, kPageTolerance);
        ASSERT_GE(start.sample, 0) << "no row starts within 30 ms of " << Milliseconds(moment) << " ms";
        // Two bars a page: page k opens order k, the build-up after the fifth.
        EXPECT_EQ(start.order, page);
        EXPECT_EQ(start.row % kBarRows, 0);
        EXPECT_LE(std::llabs(start.sample - moment), kPageTolerance) << Milliseconds(start.sample - moment) << " ms";
    }
}

TEST(MusicSyncTest, TheChorusDropsWithACrashOnTheFlashPeak) {
    ModulePtr module = OpenShowModule();
    ASSERT_NE(module, nullptr);
    // The credits end on frame 1410 (23500 ms), the logo flash starts on the
    // next (23516 ms) and is brightest 3000 ms later, on frame 1591 (26516 ms),
    // where the background and the swarm appear beneath it.
    const int64_t peak = FrameSample(1591);
    const RowStart start = NearestRowStart(peak, kAccentTolerance);
    ASSERT_GE(start.sample, 0) << "no row starts within 50 ms of the flash peak";
    EXPECT_LE(std::llabs(start.sample - peak), kAccentTolerance) << Milliseconds(start.sample - peak) << " ms";
    EXPECT_EQ(start.order, 7);
    EXPECT_EQ(start.row, 0);

    // The accent: a crash struck on that row, and the kick with it.
    const int pattern = openmpt_module_get_order_pattern(module.get(), start.order);
    bool crash = false, kick = false;
    for (int32_t channel = 0; channel < openmpt_module_get_num_channels(module.get()); ++channel) {
        const int note = openmpt_module_get_pattern_row_channel_command(module.get(), pattern, start.row, channel,
                                                                        OPENMPT_MODULE_COMMAND_NOTE);
        const int instrument = openmpt_module_get_pattern_row_channel_command(module.get(), pattern, start.row,
                                                                              channel, OPENMPT_MODULE_COMMAND_INSTRUMENT);
        if (note == 0 || note > 120 || instrument == 0) continue;
        const char* name = openmpt_module_get_instrument_name(module.get(), instrument - 1);
        if (std::string(name) == "crash") crash = true;
        if (std::string(name) == "kick") kick = true;
        openmpt_free_string(name);
    }
    EXPECT_TRUE(crash);
    EXPECT_TRUE(kick);
}
