// The kinds of video a capture writes, one row each: the file ending that
// asks for it, what ffmpeg is told for its pictures and its sound, the layout
// its frames are handed over in, and which of the capture's ways of working
// it can take. A new kind is a row, and an encoder if none here fits it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How a frame reaches the video's encoder, top row first.
enum class VideoLayout {
    kBgr0,    // width x height x 4 bytes: blue, green, red, 0
    kYuv420,  // planar 4:2:0 in the studio range (yuv_frame.h)
};

// A few of ffmpeg's arguments, in order; the unused ones at the end are null.
using FfmpegWords = std::array<const char*, 10>;

struct OutputKind {
    const char* ending;    // of the video's file name, in lower case (any case matches)
    const char* contents;  // what the file holds, as the user is told: "H.264 + AAC"
    // The pictures, encoded segment by segment: their layout and ffmpeg's name
    // for it, the codec's arguments for frames of this height, and the format
    // each segment is written in.
    VideoLayout layout;
    const char* pixelFormat;
    std::vector<std::string> (*videoCodec)(int32_t height);
    FfmpegWords segmentFormat;
    // The sound: its codec's arguments, and the format of the track when it is
    // encoded on its own, beside the drawing.
    FfmpegWords soundCodec;
    FfmpegWords soundTrackFormat;
    FfmpegWords videoFormat;     // the finished file's: the segments joined with the sound
    const char* oddSideRefusal;  // null: any frame size; else why an odd width or height cannot be taken
    int joinsWhileDrawing;       // 1: a segment can be read from a pipe, so running_join.h may join it
    int inProcessEncoder;        // 1: in_process_ffv1.h can encode its segments in the capture's processes
};

// Every row, in the order the user is told of them.
std::span<const OutputKind> OutputKindTable();

// The row a video file name asks for by its ending, or null for none: an
// unknown ending, or nothing before it.
const OutputKind* OutputKindForPath(const char* path);

// The endings and what each holds, for the user: ".mp4 (H.264 + AAC) or .mkv (...)".
std::string OutputKindChoices();
