// A capture is cut into segments of a number of frames that depends on its
// length alone, the same on every machine: each is drawn in one go (after
// replaying the frames before it) and, for a video, encoded into a file of its
// own; the files are then joined in order without being encoded again. The cut
// never depends on how many processes or cores draw, so neither do the bytes
// of the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 4 s at 60 fps: long enough that starting an encoder for each costs little.
constexpr uint64_t kSegmentFrames = 240;
// The capture's end is cut finer, into this many segments a quarter as long,
// so that the drawing processes run out of work at nearly the same moment
// rather than up to one long segment apart.
constexpr uint64_t kEndSegments = 12;
// Each segment of a video is a file held open until the join: longer captures
// get longer segments rather than more.
constexpr uint64_t kMaxSegments = 250;

// The long segments' length; the end's are a quarter of it.
uint64_t SegmentLength(uint64_t frameCount);
uint64_t SegmentCount(uint64_t frameCount);
uint64_t SegmentFirstFrame(uint64_t segment, uint64_t frameCount);
// One past the segment's last frame.
uint64_t SegmentEndFrame(uint64_t segment, uint64_t frameCount);

// The list ffmpeg's concat reader joins: the files at these paths, in order.
std::string SegmentListText(const std::vector<std::string>& paths);
