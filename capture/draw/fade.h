// --fade S: picture and music fade out together over the last S seconds of a
// capture, to black and to silence, so that it does not end on a cut.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFullGain = 1u << 16;

// The gain, in 1/65536, of position `at` of `total` (frames or samples) when
// the last `fadeLength` of them fade out: full before the fade, then falling
// in equal steps to 1/fadeLength on the last one.
uint32_t FadeGain(uint64_t at, uint64_t total, uint64_t fadeLength);

// Every byte of a frame (its colours) scaled by the gain.
void FadePixels(uint8_t* pixels, size_t bytes, uint32_t gain);

// Every sample scaled by the gain, towards zero.
void FadeSamples(int16_t* samples, size_t count, uint32_t gain);
