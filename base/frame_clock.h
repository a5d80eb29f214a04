// The clock frames of the show are drawn on, away from the live display:
// at N/D frames a second, frame k is drawn at show time
// floor(k x 1000 x D / N) ms, and n frames carry floor(n x 44100 x D / N)
// sample frames of music. The capture writes its frames on it and the page
// draws a capture's frame on it, so both show the same picture.
#pragma once

#include <cstdint>

constexpr uint32_t kCaptureSampleRate = 44100;

struct FrameRate {
    uint64_t numerator;    // N of N/D frames per second
    uint64_t denominator;  // D
};

// floor(k x 1000 x D / N), in ms from T0.
uint64_t CaptureFrameTime(const FrameRate& rate, uint64_t frame);

// floor(frames x 44100 x D / N).
uint64_t CaptureSampleCount(const FrameRate& rate, uint64_t frames);
