// Any bytes through the module loading path the live player and the capture
// share: the player either refuses them or renders a second of music from them,
// and everything it made is released.
#include <cstdint>
#include <vector>

#include "assets/music_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    MusicRenderer* renderer = OpenMusicRenderer(data, static_cast<uint32_t>(size), 44100);
    if (renderer == nullptr) return 0;
    std::vector<int16_t> samples(2 * 4410);
    for (int block = 0; block < 10; ++block) RenderMusic(renderer, samples.data(), 4410);
    CloseMusicRenderer(renderer);
    return 0;
}
