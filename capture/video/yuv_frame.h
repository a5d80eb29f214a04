// A captured frame as H.264 takes it: planar 4:2:0 Y'CbCr in the studio range
// (16-235, 16-240), top row first, converted here on the capture's own worker
// threads so that ffmpeg converts nothing. The matrix follows the frame's
// height as video players assume it: BT.601 below 720 rows, BT.709 from 720.
#pragma once

#include <cstddef>
#include <cstdint>

enum class YuvMatrix { kBt601, kBt709 };

YuvMatrix MatrixForHeight(int32_t height);

// The bytes of one 4:2:0 frame: the luma plane and two chroma planes of
// ceil(width/2) x ceil(height/2).
size_t YuvFrameBytes(int32_t width, int32_t height);

// `frame`: width x height x 4 bytes (red, green, blue, a dropped byte), bottom
// row first, as the capture reads it back. Each chroma sample is the mean of
// its 2x2 pixels (the last row or column counts twice where the size is odd).
void ToYuv420(const uint8_t* frame, int32_t width, int32_t height, YuvMatrix matrix, uint8_t* out);
