#include "support/sixty_fps.h"

#include "timeline/show_driver.h"

uint32_t SixtyFpsFrameLength(uint32_t frame) { return frame % 3 == 0 ? 16 : 17; }

// The smallest n with floor(n x 50 / 3) > now is ceil(3 (now + 1) / 50).
uint32_t NextFrameTime() {
    const uint64_t n = (3 * (static_cast<uint64_t>(ShowTime()) + 1) + 49) / 50;
    return static_cast<uint32_t>(n * 50 / 3);
}

uint32_t RunShowFrame() {
    DrawShowFrameAt(NextFrameTime());
    return ShowTime();
}
