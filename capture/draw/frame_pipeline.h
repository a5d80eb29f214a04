// Carries captured frames from the drawing thread to their files: a fixed pool
// of frame buffers, worker threads that put frames in the video's layout and
// write PNGs, and one thread that feeds the video encoder in frame order. The
// drawing thread never waits on disk or on ffmpeg unless every buffer is in use.
//
// What it holds follows a byte budget. The PNG encoders (one a worker, each
// with a filtered and a compressed frame: 6 bytes a pixel) may take half of
// it, but there is always one; the pool of frames gets the rest, up to the
// 2 x writers + 2 frames the threads want (writers: the workers, at most 3 for
// a video alone, and the video's feeder), and never fewer than 2, so that
// drawing and writing still overlap. A pool frame is its RGBA pixels and, for
// a video, its copy in the video's layout. The most it ever holds is
// max(budget, 1 encoder + 2 frames); what that comes to on one machine is in
// docs/benchmarks.md ("The capture's memory").
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/video/video_encoder.h"

struct PipelineSettings {
    int frameFolderFd;      // frame-NNNNNN.png files go into this folder, held open; -1: no PNGs
    VideoEncoder* video;    // null: no video
    const OutputKind* videoContainer;  // the video's kind, whose layout its frames take; null with no video
    int pngThreads;         // workers that convert frames for the video and write PNGs
    int32_t width;
    int32_t height;
    size_t bufferBudget;    // bytes the pool of frames may take; 0: kFramePipelineBudget
    uint64_t firstFrame;    // the index of the first frame to come
};

constexpr size_t kFramePipelineBudget = size_t{256} << 20;

enum PipelineFailure : int {
    kPipelineOk = 0,
    kPipelinePngFailed = 1,    // a PNG file could not be written
    kPipelineVideoFailed = 2,  // ffmpeg stopped taking frames
    kPipelineOutOfMemory = 5,  // the video's encoder in this process ran out of memory
};

// How many workers and frames the pipeline has for these settings, what one
// frame and one PNG encoder take, and the sum of it all (see above).
int FramePipelineWorkers(const PipelineSettings& settings);
size_t FramePipelineSlots(const PipelineSettings& settings);
size_t FramePipelineSlotBytes(const PipelineSettings& settings);
size_t PngEncoderBytes(const PipelineSettings& settings);
size_t FramePipelineBytes(const PipelineSettings& settings);

// 0, or 1 when the threads or buffers cannot be had.
int StartFramePipeline(const PipelineSettings* settings);

// A free buffer for the next frame, laid out as ReadOffscreenFrame leaves it:
// width x height x 4 bytes (RGB and a dropped byte), bottom row first. Waits
// while all are busy; null once the pipeline has failed.
uint8_t* AcquireFrameBuffer();

// Hands the buffer, now holding frame `index`, to the writers.
// Frames are submitted in order from the first frame, each once.
void SubmitFrame(uint64_t index, uint8_t* buffer);

// Frames first .. result-1 are completely written everywhere.
uint64_t FramesCompleted();

// Waits for every submitted frame, stops the threads and frees the buffers.
// After a failure, the PNGs written beyond the first frame that was not are
// removed again, so the frames left are a complete prefix.
// The failure, if any (kPipelineOk otherwise).
int FinishFramePipeline();

// After a kPipelinePngFailed: the frame that could not be written and why (an
// errno value or an output_file.h error).
struct PngFailure {
    uint64_t frame;
    int error;
};
PngFailure FirstPngFailure();

// How many PNG encoders suit this machine.
int DefaultPngThreads();

// The name of frame `index`'s file, and its path in `directory` (for messages).
void FrameName(char* out, size_t outSize, uint64_t index);
void FramePath(char* out, size_t outSize, const char* directory, uint64_t index);
