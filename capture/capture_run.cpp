#include "capture/capture_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_audio.h"
#include "capture/capture_outputs.h"
#include "capture/capture_worker.h"
#include "capture/draw/fade.h"
#include "capture/draw/frame_pipeline.h"
#include "capture/draw/segment_drawer.h"
#include "capture/draw/segments.h"
#include "capture/draw/worker_process.h"
#include "capture/files/folder_files.h"
#include "capture/files/output_file.h"
#include "capture/files/wav_writer.h"
#include "capture/progress.h"
#include "capture/stop_signals.h"
#include "capture/video/ffmpeg_arguments.h"
#include "capture/video/video_encoder.h"
#include "platform/platform.h"

namespace {

// One drawing process for this many usable cores: each draws on its own
// thread with llvmpipe's rasteriser threads beside it and PNG encoders of its
// own; fewer cores than two processes need draw in the capture's own process.
constexpr int kCoresPerWorker = 2;
constexpr int kMaxWorkers = 6;

// What one capture holds from preparing its outputs to finishing them.
struct CaptureJob {
    const CaptureOptions* options;
    uint64_t frameCount;
    uint64_t sampleCount;
    std::string ffmpeg;
    CaptureOutputs out;
    std::string wavName;  // for messages
    WavFile wav;
    VideoEncoder sound;   // the video's sound track, encoded while the pictures are drawn
    int signalsCaught;
    std::vector<SegmentOutcome> segments;  // by segment, those begun
    uint64_t done;        // frames 0 .. done-1 are written everywhere
    double startedAt;
};

// The progress line while segments are drawn, fed by whoever draws them.
struct ProgressState {
    CaptureProgress line;
    uint64_t framesBefore;  // of the segments finished, in this process
    uint64_t segmentFirst;  // of the one being drawn
};

ProgressState progressState = {};

void ShowFramesDone(uint64_t framesDone) { UpdateProgress(&progressState.line, framesDone, 0); }

void ShowSegmentFramesDone(uint64_t completed) {
    ShowFramesDone(progressState.framesBefore + completed - progressState.segmentFirst);
}

std::string RateText(const FrameRate& rate) {
    if (rate.denominator == 1) return std::to_string(rate.numerator);
    return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

std::vector<int> SegmentFds(const CaptureJob& job) {
    std::vector<int> fds;
    for (const OutputFile& segment : job.out.segments) fds.push_back(segment.fd);
    return fds;
}

// ffmpeg and every file first, so that nothing is rendered for a capture that
// cannot be written. 0, or the exit code after a message.
int PrepareCapture(CaptureJob* job) {
    const CaptureOptions& options = *job->options;
    if (options.videoPath != nullptr) {
        job->ffmpeg = FindFfmpeg();
        if (job->ffmpeg.empty()) {
            std::fprintf(stderr, "quenmar-intro: --video needs ffmpeg, and there is none on PATH (install ffmpeg)\n");
            return kExitUnavailable;
        }
        if (!DescriptorPathsAvailable()) {
            std::fprintf(stderr, "quenmar-intro: --video needs /proc, through which ffmpeg reaches the capture's "
                                 "files, and /proc is not mounted here (--capture DIR works without it)\n");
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
    // A copy of our own, kept from the children: theirs is the file's own descriptor.
    int wavFd = -1;
    if (DuplicateDescriptor(job->out.wav.fd, &wavFd) != 0) return CantCreate(job->wavName, errno);
    if (CreateWav(&job->wav, wavFd, kCaptureSampleRate) != 0) return CantCreate(job->wavName, errno);
    return 0;
}

// The whole sound, which the video is joined with, its encoding started and,
// for a .mkv, the join beside the drawing. 0 (also after a stop signal), or
// the exit code after a message.
int MakeSound(CaptureJob* job) {
    const CaptureOptions& options = *job->options;
    const uint64_t fadeSamples = CaptureSampleCount(options.rate, FadeFrameCount(options, job->frameCount));
    if (RenderCaptureAudio(&job->wav, job->sampleCount, fadeSamples) != 0) return CantCreate(job->wavName, errno);
    if (StopSignal() != 0) return 0;
    if (FlushWav(&job->wav) != 0) return CantCreate(job->wavName, errno);
    // Encoding the sound takes a few seconds (AAC), which it spends beside the drawing.
    if (options.videoPath != nullptr &&
        StartSoundEncoder(&job->sound, job->ffmpeg.c_str(), *options.container, job->out.wav.fd,
                          job->out.soundTrack.fd) != 0) {
        std::fprintf(stderr, "quenmar-intro: cannot start %s: %s\n", job->ffmpeg.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

// The sound made while the workers start and draw their first segments.
CaptureJob* soundJob = nullptr;
int soundExitCode = 0;

int MakeSoundMeanwhile() {
    // On a thread of its own that takes no stop signal: its writes may wait
    // on a slow file system, and this thread stays free to take the second
    // signal, which ends the program at once.
    std::thread sound([] {
        KeepStopSignalsFromThisThread();
        soundExitCode = MakeSound(soundJob);
    });
    sound.join();
    return soundExitCode;
}

int StopRequested() { return StopSignal(); }

// How many processes draw: --jobs, or one for every kCoresPerWorker usable
// cores up to kMaxWorkers; never more than there are segments, nor more than
// the least pipeline each needs fits into the frame pipelines' budget (large
// frames), which is said when it cuts what --jobs asked for. 1: this process.
int DrawingProcesses(const CaptureOptions& options, int cores, uint64_t segmentCount) {
    int workers = options.jobs > 0 ? options.jobs : cores / kCoresPerWorker;
    if (options.jobs == 0 && workers > kMaxWorkers) workers = kMaxWorkers;
    if (static_cast<uint64_t>(workers) > segmentCount) workers = static_cast<int>(segmentCount);
    VideoEncoder anyVideo = {};
    // Only measured, never started: descriptor 0 stands for the frame folder.
    const PipelineSettings least = {options.directory != nullptr ? 0 : -1,
                                    options.videoPath != nullptr ? &anyVideo : nullptr,
                                    options.container,
                                    1,
                                    CaptureFrameWidth(options),
                                    CaptureFrameHeight(options),
                                    1,
                                    0};
    const size_t fitting = kFramePipelineBudget / FramePipelineBytes(least);
    if (static_cast<size_t>(workers) > fitting) {
        const int fit = fitting > 0 ? static_cast<int>(fitting) : 1;
        if (options.jobs > fit) {
            std::fprintf(stderr, "quenmar-intro: --jobs %d: frames of %dx%d leave room for %d drawing process%s\n",
                         options.jobs, CaptureFrameWidth(options), CaptureFrameHeight(options), fit,
                         fit == 1 ? "" : "es");
        }
        workers = fit;
    }
    return workers < 1 ? 1 : workers;
}

// Every segment in this process, one after another. 0, or 1 without a GL context.
int DrawInThisProcess(CaptureJob* job, int* picturesMissing) {
    const std::vector<int> segmentFds = SegmentFds(*job);
    const SegmentDrawerSettings settings = {DrawnFramesOf(*job->options, job->frameCount), job->frameCount,     job->ffmpeg.c_str(),
                                            &segmentFds,       job->out.frameFolderFd,
                                            DefaultPngThreads(), kFramePipelineBudget};
    if (OpenSegmentDrawer(&settings, picturesMissing) != 0) return 1;
    const uint64_t count = SegmentCount(job->frameCount);
    for (uint64_t s = 0; s < count && StopSignal() == 0; ++s) {
        progressState.segmentFirst = SegmentFirstFrame(s, job->frameCount);
        const SegmentOutcome outcome = DrawSegment(s, StopRequested, ShowSegmentFramesDone);
        job->segments.push_back(outcome);
        progressState.framesBefore += outcome.completed - progressState.segmentFirst;
        if (outcome.failure != kPipelineOk) break;
    }
    CloseSegmentDrawer();
    return 0;
}

// The frames whose sound is rendered: all of them, unless a stop came while
// the sound was still being rendered beside the first segments' drawing.
uint64_t FramesWithSound(const CaptureJob& job) {
    const uint64_t samples = job.wav.framesWritten;
    if (samples >= job.sampleCount) return job.frameCount;
    const FrameRate rate = job.options->rate;
    uint64_t frames = samples * rate.numerator / (static_cast<uint64_t>(kCaptureSampleRate) * rate.denominator);
    while (frames > 0 && CaptureSampleCount(rate, frames) > samples) --frames;
    while (frames < job.frameCount && CaptureSampleCount(rate, frames + 1) <= samples) ++frames;
    return frames;
}

// The frames written everywhere from the first on, and with their sound; the
// PNGs of frames drawn beyond them (after a stop or a failure) are removed,
// to the end of every segment begun: a worker that was ended may have
// written frames after the last it reported.
uint64_t CompletePrefix(const CaptureJob& job, uint64_t framesWithSound) {
    uint64_t done = 0;
    for (size_t s = 0; s < job.segments.size(); ++s) {
        done = job.segments[s].completed;
        if (done != SegmentEndFrame(s, job.frameCount) || job.segments[s].failure != kPipelineOk) break;
    }
    if (done > framesWithSound) done = framesWithSound;
    if (job.out.frameFolderFd >= 0) {
        char name[64];
        for (size_t s = 0; s < job.segments.size(); ++s) {
            const uint64_t first = SegmentFirstFrame(s, job.frameCount);
            for (uint64_t k = first > done ? first : done; k < SegmentEndFrame(s, job.frameCount); ++k) {
                FrameName(name, sizeof name, k);
                RemoveFileIn(job.out.frameFolderFd, name);
            }
        }
    }
    return done;
}

// The first failure in the show's order, said; its exit code, or 0.
int SegmentFailure(const CaptureJob& job) {
    for (const SegmentOutcome& outcome : job.segments) {
        switch (outcome.failure) {
            case kPipelineOk:
                continue;
            case kPipelinePngFailed: {
                char path[4096];
                FramePath(path, sizeof path, job.options->directory, outcome.png.frame);
                return CantWrite(path, outcome.png.error);
            }
            case kSegmentEncoderNotStarted:
                std::fprintf(stderr, "quenmar-intro: cannot start %s\n", job.ffmpeg.c_str());
                return 1;
            case kPipelineOutOfMemory:
                std::fprintf(stderr, "quenmar-intro: out of memory while encoding %s (a smaller --size or "
                                     "fewer --jobs need less)\n", job.out.videoPath.c_str());
                return 1;
            default: {
                // ffmpeg has said why on standard error; a full disk is ours to name.
                const int space = OutputSpaceError(job.out.video);
                if (space != 0) return CantWrite(job.out.videoPath, space);
                std::fprintf(stderr, "quenmar-intro: ffmpeg stopped taking frames\n");
                return 1;
            }
        }
    }
    return 0;
}

// The show drawn segment by segment, by worker processes where the cores
// allow and the program was started as such, else here; until every frame is
// drawn, a writer fails or a stop signal arrives. 0, or the exit code after a
// message.
int DrawCapture(CaptureJob* job, const std::vector<std::string>* workerArgs) {
    const CaptureOptions& options = *job->options;
    progressState = {};
    StartProgress(&progressState.line, stderr, job->frameCount,
                  static_cast<double>(options.rate.denominator) / static_cast<double>(options.rate.numerator));
    const int cores = UsableCores();
    const int workers = DrawingProcesses(options, cores, SegmentCount(job->frameCount));
    int picturesMissing = 0;
    int failed = 0;
    int soundFailed = 0;
    if (workerArgs != nullptr && workers > 1 && WorkerProcessesAvailable()) {
        // The cores shared out: each process's drawing thread, its rasteriser
        // threads and its encoders together take its share (at least one
        // when --jobs asks for more processes than there are cores).
        const int share = cores / workers > 0 ? cores / workers : 1;
        const WorkerDispatch dispatch = {*workerArgs,     workers,          share > 2 ? share - 2 : 0,
                                         share,           job->frameCount,  SegmentFds(*job), job->out.frameFolderFd,
                                         kFramePipelineBudget / static_cast<size_t>(workers),
                                         MakeSoundMeanwhile};
        soundJob = job;
        soundExitCode = 0;
        failed = DrawWithWorkers(dispatch, ShowFramesDone, &job->segments, &picturesMissing);
        soundFailed = soundExitCode;
    } else {
        soundFailed = MakeSound(job);
        if (soundFailed == 0 && StopSignal() == 0) failed = DrawInThisProcess(job, &picturesMissing);
    }
    job->done = CompletePrefix(*job, FramesWithSound(*job));
    UpdateProgress(&progressState.line, job->done, 1);
    EndProgress(&progressState.line);
    if (picturesMissing) std::fprintf(stderr, "quenmar-intro: warning: some pictures did not load\n");
    if (soundFailed != 0) return soundFailed;
    if (failed != 0) return 1;
    return SegmentFailure(*job);
}

// Whether the frame after the last one done is in the frame folder: left by
// an earlier capture. Asked while the folder is held.
bool LaterFramesLeft(const CaptureJob& job) {
    if (job.out.frameFolderFd < 0) return false;
    char name[64];
    FrameName(name, sizeof name, job.done);
    return HoldsRegularFile(job.out.frameFolderFd, name) != 0;
}

void PrintSummary(const CaptureJob& job, double elapsed, int stopped, bool videoWritten, bool laterFramesLeft) {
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
    if (options.directory != nullptr && laterFramesLeft) {
        char next[4096];
        FramePath(next, sizeof next, options.directory, done);
        std::fprintf(stderr, "quenmar-intro: note: %s and later frames are left from an earlier capture\n", next);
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

// The segments of the frames done joined with the sound: the track encoded
// beside the drawing when every frame is done, else the WAV, which now holds
// exactly the frames done. 0, or the exit code after a message.
int JoinVideo(CaptureJob* job, int soundEncoded) {
    const CaptureOptions& options = *job->options;
    std::vector<int> joined;
    std::vector<std::string> urls;
    for (uint64_t s = 0; s < job->out.segments.size() && SegmentFirstFrame(s, job->frameCount) < job->done; ++s) {
        joined.push_back(job->out.segments[static_cast<size_t>(s)].fd);
        urls.push_back(SegmentUrl(joined.back()));
    }
    const std::string list = SegmentListText(urls);
    if (WriteRecord(job->out.segmentList.fd, list.data(), list.size()) != 0) return CantCreate("the list of segments", errno);
    const int soundFd = soundEncoded ? job->out.soundTrack.fd : job->out.wav.fd;
    if (JoinVideoSegments(job->ffmpeg.c_str(), *options.container, job->out.segmentList.fd, joined, soundFd,
                          soundEncoded, job->out.video.fd) == 0) {
        return 0;
    }
    const int space = OutputSpaceError(job->out.video);
    if (space != 0) return CantWrite(job->out.videoPath, space);
    std::fprintf(stderr, "quenmar-intro: ffmpeg could not write %s\n", job->out.videoPath.c_str());
    return 1;
}

// Ends the sound at the frames written, joins the video, gives the files
// their names when all went well and removes them otherwise; the process's
// exit code.
int FinishCapture(CaptureJob* job, int exitCode) {
    if (!job->signalsCaught) {
        RemoveCaptureOutputs(&job->out);
        return exitCode;
    }
    const CaptureOptions& options = *job->options;
    bool videoWritten = false;
    int soundEncoded = 0;
    if (job->sound.child != 0) {
        if (exitCode == 0 && job->done == job->frameCount) {
            soundEncoded = FinishVideoEncoder(&job->sound) == 0;
        } else {
            AbortVideoEncoder(&job->sound);
        }
    }
    // The sound ends where the pictures end, also when the capture was stopped.
    if (job->wav.file != nullptr) {
        int failed = 0;
        const uint64_t samples = CaptureSampleCount(options.rate, job->done);
        if (samples < job->wav.framesWritten) failed |= TrimWav(&job->wav, samples);
        failed |= FlushWav(&job->wav);
        if (failed != 0 && exitCode == 0) exitCode = CantCreate(job->wavName, errno);
        if (exitCode == 0 && options.videoPath != nullptr && job->done > 0) {
            // The frames done, joined now: all of them, or those before a stop.
            exitCode = JoinVideo(job, soundEncoded);
            videoWritten = exitCode == 0;
        }
        failed = FinishWav(&job->wav);
        if (failed != 0 && exitCode == 0) exitCode = CantCreate(job->wavName, errno);
    }
    if (exitCode == 0 && !job->out.wavFinalPath.empty()) {
        const int error = CommitOutputFile(&job->out.wav);
        if (error != 0) exitCode = CantCreate(job->out.wavFinalPath, error);
    }
    if (videoWritten && exitCode == 0) {
        const int error = CommitOutputFile(&job->out.video);
        if (error != 0) exitCode = CantCreate(job->out.videoPath, error);
    }
    videoWritten = videoWritten && exitCode == 0;
    const bool laterFramesLeft = exitCode == 0 && LaterFramesLeft(*job);
    RemoveCaptureOutputs(&job->out);

    const int stopped = StopSignal();
    RestoreStopSignals();
    if (exitCode != 0) return exitCode;
    PrintSummary(*job, ProgressClock() - job->startedAt, stopped, videoWritten, laterFramesLeft);
    return stopped != 0 ? 128 + stopped : 0;
}

}  // namespace

int RunCapture(const CaptureOptions& options, const std::vector<std::string>* workerArgs) {
    CaptureJob job = {};
    job.options = &options;
    job.frameCount = CaptureFrameCount(options.rate, EffectiveCaptureLength(options));
    job.sampleCount = CaptureSampleCount(options.rate, job.frameCount);
    job.out = NoCaptureOutputs();
    job.sound.frameFd = -1;
    int exitCode = PrepareCapture(&job);
    if (exitCode == 0 && StopSignal() == 0) exitCode = DrawCapture(&job, workerArgs);
    return FinishCapture(&job, exitCode);
}
