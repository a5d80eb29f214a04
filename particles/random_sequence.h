// The intro's own random numbers: the classic linear congruential sequence
// (state from 1, state = state x 214013 + 2531011 mod 2^32, value = bits 16 to
// 30 of the state). Written out here rather than taken from the C library, whose
// sequence differs between platforms, so the random cloud is the same everywhere.
#pragma once

#include <cstdint>

// The next value of the sequence, 0 to 32767.
int32_t NextRandom();

// Starts the sequence anew, as at program start.
void ResetRandomSequence();
