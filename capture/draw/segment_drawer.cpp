/*
 * Keeps one show running in the file-level `drawer` and turns segments of it into written frames.
 * OpenSegmentDrawer has to come first, as it sets up the target and the show that DrawSegment
 * advances. DrawSegment replays up to the segment, starts the encoder and then the pipeline that
 * feeds it, lets DrawFrames fill buffers, and finishes the pipeline before the encoder. The show
 * only moves forward, so `nextFrame` carries its position from one segment to the next.
 */
#include "capture/draw/segment_drawer.h"

#include <cerrno>

#include "base/display_settings.h"
#include "base/frame_clock.h"
#include "capture/draw/fade.h"
#include "capture/draw/segments.h"
#include "capture/video/in_process_ffv1.h"
#include "capture/video/video_encoder.h"
#include "platform/platform.h"
#include "timeline/show_driver.h"
#include "timeline/show_frame.h"

namespace {

struct SegmentDrawerState {
    SegmentDrawerSettings settings;
    uint64_t nextFrame;  // the show stands just before this frame
    int open;
};

SegmentDrawerState drawer = {};

int32_t FrameWidth() { return drawer.settings.frames.width; }
int32_t FrameHeight() { return drawer.settings.frames.height; }

uint32_t FrameTime(uint64_t frame) {
    return static_cast<uint32_t>(CaptureFrameTime(drawer.settings.frames.rate, frame));
}

// Frames up to `end` (exclusive) drawn into the pipeline, each faded as the
// capture's end asks, until a stop or a failed pipeline.
void DrawFrames(uint64_t first, uint64_t end, int (*stopRequested)(), void (*progress)(uint64_t)) {
    const uint64_t fadeFrames = drawer.settings.frames.fadeFrames;
    const size_t frameBytes = static_cast<size_t>(FrameWidth()) * static_cast<size_t>(FrameHeight()) * 4;
    uint64_t reported = first;
    // The stop is tested before a buffer is taken, so a buffer once acquired is always submitted.
    for (uint64_t k = first; k < end && stopRequested() == 0; ++k) {
        uint8_t* frame = AcquireFrameBuffer();
        if (frame == nullptr) break;
        DrawShowFrameAt(FrameTime(k));
        // Advanced as soon as the show has moved, so a later segment neither repeats nor skips a
        // step.
        drawer.nextFrame = k + 1;
        ReadOffscreenFrame(frame);
        // The fade works in place and must come before SubmitFrame, which hands the buffer to the
        // writers.
        FadePixels(frame, frameBytes, FadeGain(k, drawer.settings.frameCount, fadeFrames));
        SubmitFrame(k, frame);
        // Writing runs behind drawing, so this count may trail k; `progress` is called only when
        // it has changed.
        const uint64_t completed = FramesCompleted();
        if (completed != reported && progress != nullptr) progress(completed);
        reported = completed;
    }
}

}  // namespace

int OpenSegmentDrawer(const SegmentDrawerSettings* settings, int* picturesMissing) {
    drawer = {};
    // The settings are copied but `segmentFds` stays a pointer, so the caller's vector must
    // outlive the drawer.
    drawer.settings = *settings;
    if (OpenScaledOffscreenTarget(kDisplaySettings.width, kDisplaySettings.height, FrameWidth(), FrameHeight()) != 0) {
        return 1;
    }
    // Set only once the target exists, so closing after a failed open does not end a show that
    // never began.
    drawer.open = 1;
    // The show starts as it does live: the render state, then the assets and
    // the first flash, all at T0.
    SetupView(kDisplaySettings.width, kDisplaySettings.height);
    *picturesMissing = StartShowAt(settings->frames.startTick) != 0 ? 1 : 0;
    return 0;
}

SegmentOutcome DrawSegment(uint64_t segment, int (*stopRequested)(), void (*progress)(uint64_t completed)) {
    const uint64_t first = SegmentFirstFrame(segment, drawer.settings.frameCount);
    const uint64_t end = SegmentEndFrame(segment, drawer.settings.frameCount);
    SegmentOutcome outcome = {first, kPipelineOk, {0, 0}};
    // With 2400 frames the long segments have 240 each: after segment 0 `nextFrame` is 240, so
    // segment 2 replays frames 240 to 479 and draws from 480.
    for (; drawer.nextFrame < first && stopRequested() == 0; ++drawer.nextFrame) {
        ReplayShowFrameAt(FrameTime(drawer.nextFrame));
    }
    // A stop during the replay returns before an encoder is started, with `completed` still at
    // `first` and no failure.
    if (stopRequested() != 0) return outcome;

    const DrawnFrames& frames = drawer.settings.frames;
    VideoEncoder encoder = {};
    VideoEncoder* video = nullptr;
    if (frames.video != nullptr) {
        const int segmentFd = (*drawer.settings.segmentFds)[static_cast<size_t>(segment)];
        // Large frames go to ffmpeg: the encoder here would hold too much.
        const int here = InProcessFfv1Fits(FrameWidth(), FrameHeight()) ? 1 : 0;
        const VideoSettings settings = {drawer.settings.ffmpeg, segmentFd,     frames.video, frames.rate,
                                        FrameWidth(),           FrameHeight(), here};
        if (StartVideoEncoder(&encoder, &settings) != 0) {
            outcome.failure = kSegmentEncoderNotStarted;
            return outcome;
        }
        video = &encoder;
    }
    const PipelineSettings pipeline = {drawer.settings.frameFolderFd, video, frames.video,
                                       drawer.settings.pngThreads, FrameWidth(), FrameHeight(),
                                       drawer.settings.pipelineBudget, first};
    if (StartFramePipeline(&pipeline) != 0) {
        if (video != nullptr) AbortVideoEncoder(video);
        outcome.failure = kPipelineVideoFailed;
        return outcome;
    }
    DrawFrames(first, end, stopRequested, progress);
    outcome.failure = FinishFramePipeline();
    // Read after the finish, which waits for the submitted frames, so those still being written
    // above are counted.
    outcome.completed = FramesCompleted();
    if (outcome.failure == kPipelinePngFailed) outcome.png = FirstPngFailure();
    if (video != nullptr) {
        // With no frame completed there is nothing to keep; a segment stopped partway is finished
        // normally and its file holds the frames done.
        if (outcome.failure != kPipelineOk || outcome.completed == first) {
            AbortVideoEncoder(video);
        } else if (FinishVideoEncoder(video) != 0) {
            outcome.failure = errno == ENOMEM ? kPipelineOutOfMemory : kSegmentEncoderFailed;
        }
    }
    // Reports the frames that were completed after DrawFrames last looked.
    if (progress != nullptr) progress(outcome.completed);
    return outcome;
}

void CloseSegmentDrawer() {
    if (drawer.open) {
        EndShow();
        CloseOffscreenTarget();
    }
    drawer = {};
}
