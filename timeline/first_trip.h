// Where the show has first been round all its scenes: the credits, the
// transition, and the swarm once round the shape ring, back to its first shape
// with the last hold over. What a capture of the whole show must reach.
#pragma once

#include <cstdint>

#include "base/frame_clock.h"

// For frames drawn at this rate: a show time in ms from T0 at or after the
// frame on which the trip ends. Each phase ends on the first frame at or after
// its due time, and a morph's steps last whole frames, so the time grows with
// the frame time.
uint64_t FirstTripEnd(const FrameRate& rate);
