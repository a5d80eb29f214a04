// The video file of a capture, made by ffmpeg: a child process started with an
// argument vector (no shell), fed raw frames through a pipe on its standard
// input and the capture's WAV file for the sound. Both files are ours, opened
// by the capture and inherited by ffmpeg, which reaches them as
// file:/proc/self/fd/N: it never opens anything by name. H.264 + AAC in .mp4 (yuv420p,
// which every player plays), lossless FFV1 + FLAC in .mkv.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "capture/capture_options.h"

// Threads of ffmpeg's video encoder, the same on every machine (see the .cpp).
constexpr int kVideoEncoderThreads = 16;

struct VideoEncoder {
    pid_t child;   // 0: none running
    int frameFd;   // write end of the frame pipe; -1 when closed
};

// The ffmpeg found on PATH, or "" when there is none.
std::string FindFfmpeg();

struct VideoSettings {
    const char* ffmpeg;
    int outputFd;  // the video's file; the container is chosen here, not by a name
    int wavFd;     // the finished WAV, read from its start
    VideoContainer container;
    FrameRate rate;
    int32_t width;
    int32_t height;
};

// 0 with ffmpeg running and waiting for frames; 1 when it cannot be started.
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

// Copies the finished video in `videoFd` to `outputFd` with its sound taken
// anew from the WAV in `wavFd`, the pictures untouched: for a stopped capture,
// whose sound ffmpeg could cut only at its own packets (up to 160 ms past the
// last frame), once the WAV holds exactly the frames' sound. 0, or 1.
int ReplaceVideoSound(const char* ffmpeg, VideoContainer container, int videoFd, int wavFd, int outputFd);

// Stops ffmpeg at once and waits for it; the file it was writing is not usable.
void AbortVideoEncoder(VideoEncoder* encoder);
