// A .mkv segment's FFV1 pictures encoded in this process, by the libraries
// ffmpeg itself is built on, instead of by an ffmpeg child fed through a pipe:
// no frame is copied through the kernel twice and no ffmpeg starts for each
// segment. The libraries are loaded when a segment first needs them, never
// linked, so the show's start-up takes none of them and a machine without
// them still captures through the child. Encoder and container get the
// options the child gets (ffmpeg_arguments.cpp), so either way the segment is
// the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/video_encoder.h"

struct InProcessFfv1;

// An encoder writing a Matroska segment into `settings.segmentFd` (empty, a
// regular file) at its own offsets; null when the libraries are not there or
// will not take these settings.
InProcessFfv1* StartInProcessFfv1(const VideoSettings& settings);

// One frame, width x height x 4 bytes (blue, green, red, 0), top row first.
// 0, or 1 when it cannot be encoded or written, errno saying why (ENOMEM:
// out of memory).
int EncodeInProcessFfv1(InProcessFfv1* encoder, const uint8_t* pixels, size_t bytes);

// Ends the segment: 0 with the file complete, else 1 with errno set as
// above. Frees the encoder.
int FinishInProcessFfv1(InProcessFfv1* encoder);

// Frees the encoder; the file it was writing is not usable.
void AbortInProcessFfv1(InProcessFfv1* encoder);
