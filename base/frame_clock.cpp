#include "base/frame_clock.h"

// The callers' bounds (capture_options.h) keep both products below 2^64.
uint64_t CaptureFrameTime(const FrameRate& rate, uint64_t frame) {
    return frame * 1000 * rate.denominator / rate.numerator;
}

uint64_t CaptureSampleCount(const FrameRate& rate, uint64_t frames) {
    return frames * kCaptureSampleRate * rate.denominator / rate.numerator;
}
