// Renders a module to a 44.1 kHz 16-bit stereo WAV file through the show's own
// renderer, so the music can be measured and looked at without a sound card:
//     render_music MODULE.xm OUT.wav SECONDS [CHANNELS]
// Prints the length of one pass. Past the end of a pass the module goes round.
// CHANNELS (comma-separated, from 0) renders a stem: every other channel is
// muted, with the renderer's settings otherwise.
#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/music_renderer.h"

namespace {

constexpr int32_t kRate = 44100;

void PutLittle(std::FILE* f, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

int ReadFile(const char* path, std::vector<unsigned char>* bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 1;
    unsigned char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
    std::fclose(f);
    return 0;
}

// The renderer's settings (see assets/music_renderer.cpp): no dither, the same
// master gain, repeating; then the channels not listed are muted.
std::vector<int16_t> RenderStem(const std::vector<unsigned char>& module, const char* channels, size_t frames) {
    const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
    openmpt_module_ext* ext = openmpt_module_ext_create_from_memory(
        module.data(), module.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, nullptr,
        nullptr, ctls);
    std::vector<int16_t> pcm;
    if (ext == nullptr) return pcm;
    openmpt_module* mod = openmpt_module_ext_get_module(ext);
    openmpt_module_ext_interface_interactive interactive = {};
    if (openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive,
                                         sizeof interactive) == 0) {
        openmpt_module_ext_destroy(ext);
        return pcm;
    }
    openmpt_module_set_repeat_count(mod, -1);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, 250);
    const int32_t count = openmpt_module_get_num_channels(mod);
    std::vector<int> keep(static_cast<size_t>(count), 0);
    for (const char* p = channels; *p != '\0';) {
        char* end = nullptr;
        const long channel = std::strtol(p, &end, 10);
        if (end == p) break;
        if (channel >= 0 && channel < count) keep[static_cast<size_t>(channel)] = 1;
        p = *end == ',' ? end + 1 : end;
    }
    for (int32_t c = 0; c < count; ++c) interactive.set_channel_mute_status(ext, c, keep[static_cast<size_t>(c)] ? 0 : 1);
    pcm.resize(frames * 2);
    size_t done = 0;
    while (done < frames) {
        const size_t got = openmpt_module_read_interleaved_stereo(mod, kRate, frames - done, pcm.data() + 2 * done);
        if (got == 0) break;
        done += got;
    }
    pcm.resize(done * 2);
    openmpt_module_ext_destroy(ext);
    return pcm;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: render_music MODULE OUT.wav SECONDS [CHANNELS]\n");
        return 64;
    }
    std::vector<unsigned char> module;
    if (ReadFile(argv[1], &module) != 0) {
        std::fprintf(stderr, "render_music: cannot read %s\n", argv[1]);
        return 1;
    }
    MusicRenderer* renderer = OpenMusicRenderer(module.data(), static_cast<uint32_t>(module.size()), kRate);
    if (renderer == nullptr) {
        std::fprintf(stderr, "render_music: %s is not a module the player takes\n", argv[1]);
        return 1;
    }
    std::printf("one pass: %.3f s\n", MusicPassSeconds(renderer));
    const size_t frames = static_cast<size_t>(std::atof(argv[3]) * kRate);
    std::vector<int16_t> pcm(frames * 2);
    size_t rendered = RenderMusic(renderer, pcm.data(), frames);
    CloseMusicRenderer(renderer);
    if (argc == 5) {
        pcm = RenderStem(module, argv[4], frames);
        rendered = pcm.size() / 2;
    }

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    const uint32_t dataBytes = static_cast<uint32_t>(rendered * 4);
    std::fputs("RIFF", out);
    PutLittle(out, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", out);
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);  // PCM
    PutLittle(out, 2, 2);
    PutLittle(out, kRate, 4);
    PutLittle(out, kRate * 4, 4);
    PutLittle(out, 4, 2);
    PutLittle(out, 16, 2);
    std::fputs("data", out);
    PutLittle(out, dataBytes, 4);
    for (size_t i = 0; i < rendered * 2; ++i) PutLittle(out, static_cast<uint16_t>(pcm[i]), 2);
    std::fclose(out);
    return rendered == frames ? 0 : 1;
}
