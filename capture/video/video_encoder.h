// The video file of a capture, made by ffmpeg: child processes started with an
// argument vector (no shell). One per segment (capture_segments.h) is fed raw
// frames through a pipe on its standard input and writes the segment's
// pictures into the segment's file, unless ffmpeg's libraries encode a .mkv
// segment in this process (in_process_ffv1.h); a last one joins the
// segments, pictures untouched, with the sound of the capture's WAV into the
// video's file. Every file is ours, opened by the capture and inherited by
// ffmpeg, which reaches them as file:/proc/self/fd/N: it never opens anything
// by name.
// H.264 + AAC in .mp4 (yuv420p, which every player plays), lossless FFV1 +
// FLAC in .mkv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/frame_clock.h"
#include "platform/platform.h"

// Threads of each segment's video encoder, the same on every machine (see
// ffmpeg_arguments.cpp). Several segments are encoded at once, so a few
// threads each keep the cores busy at the least cost: x264 on 16 threads
// spends half as much again per frame as on one, FFV1 a third.
constexpr int kVideoEncoderThreads = 4;

// FFV1 as every .mkv segment has it, encoded here or by ffmpeg: version 3,
// each frame a key frame cut into a fixed number of slices, each slice with
// its checksum.
constexpr int kFfv1Level = 3;
constexpr int kFfv1Slices = 24;

struct InProcessFfv1;
struct OutputKind;

struct VideoEncoder {
    ChildHandle child;  // 0: none running
    int frameFd;   // write end of the frame pipe; -1 when closed
    InProcessFfv1* here;  // the pictures encoded in this process instead; null: by ffmpeg
};

// The ffmpeg found on PATH, or "" when there is none.
std::string FindFfmpeg();

struct VideoSettings {
    const char* ffmpeg;
    int segmentFd;  // the segment's file, empty
    const OutputKind* container;  // of the finished video (output_kinds.h); the segments' own follows from it
    FrameRate rate;
    int32_t width;
    int32_t height;
    // 1: a .mkv segment's pictures encoded in this process where ffmpeg's
    // libraries are there (in_process_ffv1.h), the same bytes, with less work.
    int inThisProcess;
};

// 0 with ffmpeg running and waiting for frames, or the encoder here ready for
// them; 1 when neither can be started.
// ffmpeg runs in its own process group, so a Ctrl-C at the terminal reaches only
// the capture, which then ends the video properly by closing the pipe.
int StartVideoEncoder(VideoEncoder* encoder, const VideoSettings* settings);

// One frame in the encoder's layout: for .mkv width x height x 4 bytes (blue,
// green, red, 0), for .mp4 planar 4:2:0 (yuv_frame.h); top row first. 0, or 1
// when ffmpeg no longer takes frames.
int WriteVideoFrame(VideoEncoder* encoder, const uint8_t* pixels, size_t bytes);

// Ends the frame stream and waits for ffmpeg to write the file: 0 when it
// succeeded, else 1.
int FinishVideoEncoder(VideoEncoder* encoder);

// Starts ffmpeg encoding the finished WAV in `wavFd` into the video's sound
// track in `outputFd`, while the pictures are drawn; FinishVideoEncoder waits
// for it, AbortVideoEncoder stops it. 0, or 1 when it cannot be started.
int StartSoundEncoder(VideoEncoder* encoder, const char* ffmpeg, const OutputKind& kind, int wavFd, int outputFd);

// Joins the segments in `segmentFds`, listed in that order in the file
// `listFd` (SegmentListText), their pictures copied as they are, with the
// sound in `soundFd`: the encoded track (soundEncoded 1) or the WAV, which
// then holds exactly the joined frames' length. Into `outputFd`. 0, or 1.
int JoinVideoSegments(const char* ffmpeg, const OutputKind& kind, int listFd, const std::vector<int>& segmentFds,
                      int soundFd, int soundEncoded, int outputFd);

// JoinVideoSegments without the wait: 0 with ffmpeg started, which
// FinishVideoEncoder waits for and AbortVideoEncoder stops; 1.
int StartSegmentJoin(VideoEncoder* join, const char* ffmpeg, const OutputKind& kind, int listFd,
                     const std::vector<int>& segmentFds, int soundFd, int soundEncoded, int outputFd);

// Stops ffmpeg at once and waits for it; the file it was writing is not usable.
void AbortVideoEncoder(VideoEncoder* encoder);
