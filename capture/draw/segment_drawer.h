// Draws segments of a capture (capture_segments.h) in this process: one show
// on one unseen framebuffer, brought to each segment's first frame by
// replaying the frames before it with nothing drawn, then drawn frame by frame
// through the frame pipeline into the PNGs and the segment's own encoder. A
// capture worker runs one; a capture drawing in its own process runs it too,
// so that both make the same files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/draw/drawn_frames.h"
#include "capture/draw/frame_pipeline.h"

struct SegmentDrawerSettings {
    DrawnFrames frames;
    uint64_t frameCount;
    const char* ffmpeg;         // for a video; null for PNGs alone
    const std::vector<int>* segmentFds;  // the video's segments' files, by segment
    int frameFolderFd;          // the frame folder (--capture), held open; -1: no PNGs
    int pngThreads;
    size_t pipelineBudget;  // bytes the frame pipeline may hold (frame_pipeline.h)
};

// Beyond the pipeline's failures (frame_pipeline.h).
constexpr int kSegmentEncoderNotStarted = 3;  // ffmpeg could not be started
constexpr int kSegmentEncoderFailed = 4;      // ffmpeg could not write the segment

struct SegmentOutcome {
    uint64_t completed;  // the segment's frames up to completed-1 are written everywhere
    int failure;         // kPipelineOk, a PipelineFailure or one of the above
    PngFailure png;      // after kPipelinePngFailed
};

// Opens the framebuffer and starts the show. 0; 1 when there is no GL context
// (said on standard error). *picturesMissing: some pictures did not load.
int OpenSegmentDrawer(const SegmentDrawerSettings* settings, int* picturesMissing);

// Draws one segment, later than any drawn before, until its end, a failure, or
// `stopRequested` returns nonzero; `progress` hears of every frame completed.
// A stopped segment keeps its frames done, its video file included.
SegmentOutcome DrawSegment(uint64_t segment, int (*stopRequested)(), void (*progress)(uint64_t completed));

void CloseSegmentDrawer();
