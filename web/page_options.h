// The page's parameters, ?fps=N[/D]&frame=K&start-tick=T, handed to main as
// --fps, --frame and --start-tick: read with the capture's parsers and bounds,
// so that the page draws only frames a capture could write.
#pragma once

#include <cstdint>
#include <string>

#include "base/frame_clock.h"

struct PageOptions {
    FrameRate rate;      // 60 unless ?fps= says otherwise
    uint64_t frame;      // the frame to draw, 0 to LastCaptureFrame(rate)
    uint32_t startTick;  // the tick count frame 0 is drawn at
};

// 0 with the options read, or 1 with `refusal` set to one line for the page
// saying which parameter is refused and what it takes.
int ReadPageOptions(int argc, const char* const* argv, PageOptions* options, std::string* refusal);
