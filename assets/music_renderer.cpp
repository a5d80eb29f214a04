// The module player behind both the live audio callback and the offline
// capture: libopenmpt, told to repeat forever and to add no dither, so that
// two renders of the same bytes are the same samples.
#include "assets/music_renderer.h"

#include <libopenmpt/libopenmpt.h>

#include <new>

namespace {

constexpr int32_t kMasterGainMillibel = 250;

}  // namespace

struct MusicRenderer {
    openmpt_module* module;
    int32_t sampleRate;
};

MusicRenderer* OpenMusicRenderer(const void* data, uint32_t size, int32_t sampleRate) {
    if (data == nullptr || size == 0 || sampleRate <= 0) return nullptr;
    // Dither is noise from a random source; without it the output is repeatable.
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    openmpt_module* module = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr, nullptr,
                                                                nullptr, ctls);
    if (module == nullptr) return nullptr;
    // The module is mixed with the headroom a tracker leaves for many channels;
    // this lifts the loudest moments to about 1 dB below full scale.
    if (openmpt_module_set_repeat_count(module, -1) == 0 ||
        openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, kMasterGainMillibel) == 0) {
        openmpt_module_destroy(module);
        return nullptr;
    }
    MusicRenderer* renderer = new (std::nothrow) MusicRenderer{module, sampleRate};
    if (renderer == nullptr) openmpt_module_destroy(module);
    return renderer;
}

size_t RenderMusic(MusicRenderer* renderer, int16_t* out, size_t frames) {
    if (renderer == nullptr || out == nullptr) return 0;
    size_t done = 0;
    while (done < frames) {
        // The library renders in slices of its own size; ask again until all are there.
        const size_t got = openmpt_module_read_interleaved_stereo(renderer->module, renderer->sampleRate,
                                                                  frames - done, out + 2 * done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

double MusicPassSeconds(const MusicRenderer* renderer) {
    if (renderer == nullptr) return 0.0;
    return openmpt_module_get_duration_seconds(renderer->module);
}

void CloseMusicRenderer(MusicRenderer* renderer) {
    if (renderer == nullptr) return;
    openmpt_module_destroy(renderer->module);
    delete renderer;
}
