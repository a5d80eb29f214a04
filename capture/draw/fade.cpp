/*
 * Turns a position near the end into a fixed-point gain, by which pixels or samples are then
 * scaled in place.
 */
#include "capture/draw/fade.h"

uint32_t FadeGain(uint64_t at, uint64_t total, uint64_t fadeLength) {
    if (fadeLength == 0 || at >= total || total - at >= fadeLength) return at < total || fadeLength == 0 ? kFullGain : 0;
    // With 4 left of a fade of 8, 4 * 65536 / 8 gives 32768, half gain.
    return static_cast<uint32_t>((total - at) * kFullGain / fadeLength);
}

void FadePixels(uint8_t* pixels, size_t bytes, uint32_t gain) {
    if (gain >= kFullGain) return;
    for (size_t i = 0; i < bytes; ++i) pixels[i] = static_cast<uint8_t>((pixels[i] * gain) >> 16);
}

void FadeSamples(int16_t* samples, size_t count, uint32_t gain) {
    if (gain >= kFullGain) return;
    for (size_t i = 0; i < count; ++i) {
        // The early return keeps gain below 65536, so even -32768 times it fits in int32_t.
        samples[i] = static_cast<int16_t>(static_cast<int32_t>(samples[i]) * static_cast<int32_t>(gain) / 65536);
    }
}
