#include "capture/capture_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "capture/capture_audio.h"
#include "capture/capture_outputs.h"
#include "capture/fade.h"
#include "capture/frame_pipeline.h"
#include "capture/progress.h"
#include "capture/stop_signals.h"
#include "capture/video_encoder.h"
#include "capture/wav_writer.h"
#include "platform/offscreen_target.h"
#include "timeline/show_driver.h"
#include "timeline/show_frame.h"

namespace {

// What one capture holds from preparing its outputs to finishing them.
struct CaptureJob {
    const CaptureOptions* options;
    uint64_t frameCount;
    uint64_t sampleCount;
    std::string ffmpeg;
    CaptureOutputs out;
    std::string wavName;  // for messages
    WavFile wav;
    VideoEncoder encoder;
    int32_t frameWidth;   // --size, the show's 640x480 picture scaled into it
    int32_t frameHeight;
    int signalsCaught;
    int targetOpen;
    uint64_t done;        // frames 0 .. done-1 are written everywhere
    double startedAt;
};

std::string RateText(const FrameRate& rate) {
    if (rate.denominator == 1) return std::to_string(rate.numerator);
    return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

// ffmpeg and every file first, so that nothing is rendered for a capture that
// cannot be written; then the whole sound, which ffmpeg reads from the start;
// then the unseen framebuffer and ffmpeg. 0, or the exit code after a message.
int PrepareCapture(CaptureJob* job) {
    const CaptureOptions& options = *job->options;
    if (options.videoPath != nullptr) {
        job->ffmpeg = FindFfmpeg();
        if (job->ffmpeg.empty()) {
            std::fprintf(stderr, "quenmar-intro: --video needs ffmpeg, and there is none on PATH (install ffmpeg)\n");
            return kExitUnavailable;
        }
    }
    // Checked by the command line already; a caller in the process may not have.
    if (job->sampleCount > kMaxWavSampleFrames) return CantCreate("the WAV", EFBIG);
    const int prepared = PrepareCaptureOutputs(options, &job->out);
    if (prepared != 0) return prepared;

    CatchStopSignals();
    job->signalsCaught = 1;
    job->startedAt = ProgressClock();
    job->wavName = job->out.wavFinalPath.empty() ? "the temporary WAV" : job->out.wavFinalPath;
    if (CreateWav(&job->wav, dup(job->out.wav.fd), kCaptureSampleRate) != 0) return CantCreate(job->wavName, errno);
    const uint64_t fadeSamples = CaptureSampleCount(options.rate, FadeFrameCount(options, job->frameCount));
    if (RenderCaptureAudio(&job->wav, job->sampleCount, fadeSamples) != 0) return CantCreate(job->wavName, errno);
    if (StopSignal() != 0) return 0;
    if (FlushWav(&job->wav) != 0) return CantCreate(job->wavName, errno);

    if (OpenScaledOffscreenTarget(kCaptureWidth, kCaptureHeight, job->frameWidth, job->frameHeight) != 0) return 1;
    job->targetOpen = 1;
    if (options.videoPath != nullptr) {
        const VideoSettings settings = {job->ffmpeg.c_str(), job->out.video.fd, job->out.wav.fd, options.container,
                                        options.rate,        job->frameWidth,   job->frameHeight};
        if (StartVideoEncoder(&job->encoder, &settings) != 0) {
            std::fprintf(stderr, "quenmar-intro: cannot start %s: %s\n", job->ffmpeg.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}

// The show from its start on the manual clock, one frame at each frame time,
// until every frame is drawn, a writer fails or a stop signal arrives. 0, or
// the exit code after a message.
int DrawCapture(CaptureJob* job) {
    const CaptureOptions& options = *job->options;
    // The show starts as it does live: the render state, then the assets and
    // the first flash, all at T0.
    SetupView(kCaptureWidth, kCaptureHeight);
    if (StartShowAt(options.startTick) != 0) {
        std::fprintf(stderr, "quenmar-intro: warning: some pictures did not load\n");
    }

    const PipelineSettings pipeline = {options.directory,   options.videoPath != nullptr ? &job->encoder : nullptr,
                                       options.container,   DefaultPngThreads(),
                                       job->frameWidth,     job->frameHeight,
                                       kFramePipelineBudget};
    StartFramePipeline(&pipeline);
    CaptureProgress progress = {};
    StartProgress(&progress, stderr, job->frameCount,
                  static_cast<double>(options.rate.denominator) / static_cast<double>(options.rate.numerator));
    const uint64_t fadeFrames = FadeFrameCount(options, job->frameCount);
    const size_t frameBytes = static_cast<size_t>(job->frameWidth) * static_cast<size_t>(job->frameHeight) * 4;
    for (uint64_t k = 0; k < job->frameCount && StopSignal() == 0; ++k) {
        uint8_t* frame = AcquireFrameBuffer();
        if (frame == nullptr) break;
        DrawShowFrameAt(static_cast<uint32_t>(CaptureFrameTime(options.rate, k)));
        ReadOffscreenFrame(frame);
        FadePixels(frame, frameBytes, FadeGain(k, job->frameCount, fadeFrames));
        SubmitFrame(k, frame);
        UpdateProgress(&progress, FramesCompleted(), 0);
    }
    const int failure = FinishFramePipeline();
    job->done = FramesCompleted();
    UpdateProgress(&progress, job->done, 1);
    EndProgress(&progress);
    EndShow();
    if (failure == kPipelinePngFailed) {
        const PngFailure cause = FirstPngFailure();
        char path[4096];
        FramePath(path, sizeof path, options.directory, cause.frame);
        return CantWrite(path, cause.error);
    }
    if (failure == kPipelineVideoFailed) {
        // ffmpeg has said why on standard error; a full disk is ours to name.
        const int space = OutputSpaceError(job->out.video);
        if (space != 0) return CantWrite(job->out.videoPath, space);
        std::fprintf(stderr, "quenmar-intro: ffmpeg stopped taking frames\n");
        return 1;
    }
    return 0;
}

void PrintSummary(const CaptureJob& job, double elapsed, int stopped, bool videoWritten) {
    const CaptureOptions& options = *job.options;
    const uint64_t done = job.done;
    const double exactTime = static_cast<double>(done) * static_cast<double>(options.rate.denominator) /
                             static_cast<double>(options.rate.numerator);
    std::string where;
    if (options.directory != nullptr) {
        char first[4096];
        char last[4096];
        FramePath(first, sizeof first, options.directory, 0);
        FramePath(last, sizeof last, options.directory, done > 0 ? done - 1 : 0);
        if (done > 0) where += std::string(first) + " .. " + last + ", ";
        where += job.out.wavFinalPath;
    }
    if (videoWritten) where += (where.empty() ? "" : ", ") + job.out.videoPath;
    if (where.empty()) where = "nothing";
    if (options.directory != nullptr) {
        char next[4096];
        FramePath(next, sizeof next, options.directory, done);
        struct stat info = {};
        if (stat(next, &info) == 0) {
            std::fprintf(stderr, "quenmar-intro: note: %s and later frames are left from an earlier capture\n", next);
        }
    }
    if (stopped) {
        std::fprintf(stderr, "quenmar-intro: capture stopped after %llu of %llu frames (%.3f s of show); written: %s\n",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(job.frameCount), exactTime,
                     where.c_str());
    } else {
        std::fprintf(stderr, "quenmar-intro: captured %llu frames (%.3f s at %s fps) in %.1f s (%.1fx real time): %s\n",
                     static_cast<unsigned long long>(done), exactTime, RateText(options.rate).c_str(), elapsed,
                     elapsed > 0 ? exactTime / elapsed : 0.0, where.c_str());
    }
}

// A stopped capture's video gets its sound again from the trimmed WAV, so
// that it ends with the last frame to the sample. Should that fail, the video
// keeps ffmpeg's cut, a little longer, and the capture says so.
void TrimVideoSound(CaptureJob* job) {
    const CaptureOptions& options = *job->options;
    if (options.videoPath == nullptr || job->done == 0 || job->done == job->frameCount) return;
    OutputFile trimmed;
    int failed = CreateOutputFile(&trimmed, job->out.videoPath);
    if (failed == 0) {
        failed = ReplaceVideoSound(job->ffmpeg.c_str(), options.container, job->out.video.fd, job->out.wav.fd,
                                   trimmed.fd);
    }
    if (failed != 0) {
        DiscardOutputFile(&trimmed);
        std::fprintf(stderr, "quenmar-intro: warning: the sound of %s runs a little past its last frame\n",
                     job->out.videoPath.c_str());
        return;
    }
    DiscardOutputFile(&job->out.video);
    job->out.video = trimmed;
}

// Ends the video and the sound at the frames written, gives the files their
// names when all went well and removes them otherwise; the process's exit code.
int FinishCapture(CaptureJob* job, int exitCode) {
    if (!job->signalsCaught) {
        RemoveCaptureOutputs(&job->out);
        return exitCode;
    }
    const CaptureOptions& options = *job->options;
    if (job->targetOpen) CloseOffscreenTarget();
    if (job->encoder.child != 0) {
        if (exitCode != 0 || job->done == 0) {
            AbortVideoEncoder(&job->encoder);
        } else if (FinishVideoEncoder(&job->encoder) != 0) {
            const int space = OutputSpaceError(job->out.video);
            if (space != 0) {
                exitCode = CantWrite(job->out.videoPath, space);
            } else {
                std::fprintf(stderr, "quenmar-intro: ffmpeg could not write %s\n", job->out.videoPath.c_str());
                exitCode = 1;
            }
        }
    }
    // The sound ends where the pictures end, also when the capture was stopped.
    if (job->wav.file != nullptr) {
        int failed = 0;
        const uint64_t samples = CaptureSampleCount(options.rate, job->done);
        if (samples < job->wav.framesWritten) failed |= TrimWav(&job->wav, samples);
        if (failed == 0 && exitCode == 0) TrimVideoSound(job);
        failed |= FinishWav(&job->wav);
        if (failed != 0 && exitCode == 0) exitCode = CantCreate(job->wavName, errno);
    }
    if (exitCode == 0 && !job->out.wavFinalPath.empty()) {
        const int error = CommitOutputFile(&job->out.wav);
        if (error != 0) exitCode = CantCreate(job->out.wavFinalPath, error);
    }
    const bool videoWritten =
        job->encoder.child == 0 && options.videoPath != nullptr && exitCode == 0 && job->done > 0;
    if (videoWritten) {
        const int error = CommitOutputFile(&job->out.video);
        if (error != 0) exitCode = CantCreate(job->out.videoPath, error);
    }
    RemoveCaptureOutputs(&job->out);

    const int stopped = StopSignal();
    RestoreStopSignals();
    if (exitCode != 0) return exitCode;
    PrintSummary(*job, ProgressClock() - job->startedAt, stopped, videoWritten);
    return stopped != 0 ? 128 + stopped : 0;
}

}  // namespace

int RunCapture(const CaptureOptions& options) {
    CaptureJob job = {};
    job.options = &options;
    job.frameCount = CaptureFrameCount(options.rate, EffectiveCaptureLength(options));
    job.sampleCount = CaptureSampleCount(options.rate, job.frameCount);
    job.out = NoCaptureOutputs();
    // Options made by hand in the process may leave the size out.
    job.frameWidth = options.width > 0 ? options.width : kCaptureWidth;
    job.frameHeight = options.height > 0 ? options.height : kCaptureHeight;
    job.encoder = {0, -1};
    int exitCode = PrepareCapture(&job);
    if (exitCode == 0 && StopSignal() == 0) exitCode = DrawCapture(&job);
    return FinishCapture(&job, exitCode);
}
