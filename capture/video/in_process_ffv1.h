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

#include "capture/video/video_encoder.h"

struct InProcessFfv1;

// What the encoder here holds for frames of this size. libavcodec's FFV1
// encoder (version 3) reserves a worst-case packet of 148 bytes a pixel and
// 16 KiB, at most 2 GiB, and fills it with zeros, so all of it is resident:
// 2 GiB at 7680x4320, 307 MB at 1920x1080. Besides it, the two frames it
// keeps: the one being encoded and the last, to compare the next with.
constexpr size_t InProcessFfv1Bytes(int32_t width, int32_t height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t packetLimit = 2147483647 - 64 - 32;  // INT_MAX less the padding libavcodec adds
    const size_t packet = 16384 + 148 * pixels < packetLimit ? 16384 + 148 * pixels : packetLimit;
    return packet + 2 * 4 * pixels;
}

// Frames whose encoder would hold more than this (above about 2.6 million
// pixels: 1920x1080 and 2048x1152 fit, 2560x1440 does not) go to an ffmpeg
// child instead, which holds as much in its own process: a drawing process's
// frame pipeline (frame_pipeline.h), its framebuffer and this stay well under
// 1 GB.
constexpr size_t kInProcessFfv1Budget = size_t{384} << 20;

constexpr bool InProcessFfv1Fits(int32_t width, int32_t height) {
    return InProcessFfv1Bytes(width, height) <= kInProcessFfv1Budget;
}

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
