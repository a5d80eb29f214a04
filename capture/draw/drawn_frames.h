// What a drawing process draws, as the capture's options decide it.
#pragma once

#include <cstdint>

#include "base/frame_clock.h"

struct OutputKind;

struct DrawnFrames {
    int32_t width;
    int32_t height;
    FrameRate rate;
    uint32_t startTick;
    uint64_t fadeFrames;      // the last frames faded to black
    const OutputKind* video;  // null: no video
};
