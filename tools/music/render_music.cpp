// Renders a module to a 44.1 kHz 16-bit stereo WAV file through the show's own
// renderer, so the music can be measured and looked at without a sound card:
//     render_music MODULE.xm OUT.wav SECONDS
// Prints the length of one pass. Past the end of a pass the module goes round.
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_music MODULE OUT.wav SECONDS\n");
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
    const size_t rendered = RenderMusic(renderer, pcm.data(), frames);
    CloseMusicRenderer(renderer);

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
