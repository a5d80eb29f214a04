#include "capture/capture_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/show_driver.h"
#include "app/view.h"
#include "assets/music_renderer.h"
#include "assets/resource_table.h"
#include "capture/frame_pipeline.h"
#include "capture/offscreen_target.h"
#include "capture/output_file.h"
#include "capture/progress.h"
#include "capture/video_encoder.h"
#include "capture/wav_writer.h"

namespace {

constexpr int kMusicResource = 108;
constexpr size_t kAudioChunkFrames = 4096;

volatile sig_atomic_t stopSignal = 0;

struct CaptureRunState {
    struct sigaction previousInt;
    struct sigaction previousTerm;
    struct sigaction previousPipe;
};

CaptureRunState run = {};

// The first Ctrl-C ends the capture after the frame in hand, with every file
// complete; a second one ends the program at once.
void NoteStopSignal(int signal) {
    if (stopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

void CatchStopSignals() {
    stopSignal = 0;
    struct sigaction stop = {};
    stop.sa_handler = NoteStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    sigaction(SIGINT, &stop, &run.previousInt);
    sigaction(SIGTERM, &stop, &run.previousTerm);
    // A dead ffmpeg shows as a failed write, not as the end of the capture.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &run.previousPipe);
}

void RestoreSignals() {
    sigaction(SIGINT, &run.previousInt, nullptr);
    sigaction(SIGTERM, &run.previousTerm, nullptr);
    sigaction(SIGPIPE, &run.previousPipe, nullptr);
}

int CantCreate(const std::string& path, int error) {
    std::fprintf(stderr, "quenmar-intro: cannot create %s: %s\n", path.c_str(), OutputErrorText(error));
    return kExitCantCreate;
}

// mkdir -p: every missing directory along the path.
int MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

std::string RateText(const FrameRate& rate) {
    if (rate.denominator == 1) return std::to_string(rate.numerator);
    return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

// The module from its start, exactly `frames` sample frames; silence when the
// program carries no module or the player refuses it. 0, 1 when the file
// cannot be written, or the stop signal when one arrived.
int RenderAudio(WavFile* wav, uint64_t frames) {
    const EmbeddedResource* module = FindEmbeddedResource(kMusicResource, kResourceTypeRCDATA);
    MusicRenderer* renderer = nullptr;
    if (module != nullptr) renderer = OpenMusicRenderer(module->data, module->size, kCaptureSampleRate);
    std::vector<int16_t> chunk(kAudioChunkFrames * 2);
    uint64_t done = 0;
    int result = 0;
    while (done < frames) {
        if (stopSignal != 0) {
            result = stopSignal;
            break;
        }
        const size_t count = frames - done < kAudioChunkFrames ? static_cast<size_t>(frames - done) : kAudioChunkFrames;
        size_t rendered = renderer != nullptr ? RenderMusic(renderer, chunk.data(), count) : 0;
        if (rendered > count) rendered = count;
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(rendered * 2), chunk.end(), int16_t{0});
        if (WriteWavFrames(wav, chunk.data(), count) != 0) {
            result = 1;
            break;
        }
        done += count;
    }
    if (renderer != nullptr) CloseMusicRenderer(renderer);
    return result;
}

struct Outputs {
    OutputFile wav;            // audio.wav in the frame folder, or a scratch file
    OutputFile video;
    std::string wavFinalPath;  // "" for a scratch WAV, which is never kept
    std::string videoPath;
};

Outputs NoOutputs() { return {{-1, -1, "", ""}, {-1, -1, "", ""}, "", ""}; }

// A capture killed by SIGKILL may leave files under our temporary prefix
// (only where a folder cannot hold unnamed files, or in the instant a file
// takes its name); the next capture into the same folder removes them.
void RemoveLeftovers(const std::string& folder) {
    const int removed = RemoveLeftoverFiles(folder);
    if (removed == 0) return;
    std::fprintf(stderr, "quenmar-intro: removed %d unfinished file%s left in %s by a capture that was killed\n",
                 removed, removed == 1 ? "" : "s", folder.c_str());
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The video's file first: a name that cannot be written stops the capture
// before the frame directory is made.
int PrepareOutputs(const CaptureOptions& options, Outputs* out) {
    if (options.videoPath != nullptr) {
        out->videoPath = options.videoPath;
        RemoveLeftovers(FolderOf(out->videoPath));
        const int error = CreateOutputFile(&out->video, out->videoPath);
        if (error != 0) return CantCreate(out->videoPath, error);
    }
    if (options.directory != nullptr) {
        const std::string dir = options.directory;
        int error = MakeDirectories(dir);
        if (error != 0) return CantCreate(dir, error);
        RemoveLeftovers(dir);
        out->wavFinalPath = dir + "/audio.wav";
        error = CreateOutputFile(&out->wav, out->wavFinalPath);
        if (error != 0) return CantCreate(out->wavFinalPath, error);
    } else {
        // Only ffmpeg reads this one: it never has a name anyone could reach.
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
        const int error = CreateScratchFile(&out->wav, folder);
        if (error != 0) return CantCreate("a temporary WAV in " + folder, error);
    }
    return 0;
}

void RemoveOutputs(Outputs* out) {
    DiscardOutputFile(&out->wav);
    DiscardOutputFile(&out->video);
}

void PrintSummary(const CaptureOptions& options, const Outputs& out, uint64_t done, uint64_t total, double elapsed,
                  int stopped, bool videoWritten) {
    const double exactTime = static_cast<double>(done) * static_cast<double>(options.rate.denominator) /
                             static_cast<double>(options.rate.numerator);
    std::string where;
    if (options.directory != nullptr) {
        char first[4096];
        char last[4096];
        FramePath(first, sizeof first, options.directory, 0);
        FramePath(last, sizeof last, options.directory, done > 0 ? done - 1 : 0);
        if (done > 0) where += std::string(first) + " .. " + last + ", ";
        where += out.wavFinalPath;
    }
    if (videoWritten) where += (where.empty() ? "" : ", ") + out.videoPath;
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
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), exactTime,
                     where.c_str());
    } else {
        std::fprintf(stderr, "quenmar-intro: captured %llu frames (%.3f s at %s fps) in %.1f s (%.1fx real time): %s\n",
                     static_cast<unsigned long long>(done), exactTime, RateText(options.rate).c_str(), elapsed,
                     elapsed > 0 ? exactTime / elapsed : 0.0, where.c_str());
    }
}

}  // namespace

int RunCapture(const CaptureOptions& options) {
    const CaptureLength length = EffectiveCaptureLength(options);
    const uint64_t frameCount = CaptureFrameCount(options.rate, length);
    const uint64_t sampleCount = CaptureSampleCount(options.rate, frameCount);

    std::string ffmpeg;
    if (options.videoPath != nullptr) {
        ffmpeg = FindFfmpeg();
        if (ffmpeg.empty()) {
            std::fprintf(stderr, "quenmar-intro: --video needs ffmpeg, and there is none on PATH (install ffmpeg)\n");
            return kExitUnavailable;
        }
    }
    Outputs out = NoOutputs();
    const int prepared = PrepareOutputs(options, &out);
    if (prepared != 0) {
        RemoveOutputs(&out);
        return prepared;
    }

    CatchStopSignals();
    const double startedAt = ProgressClock();
    int exitCode = 0;
    const std::string wavName = out.wavFinalPath.empty() ? "the temporary WAV" : out.wavFinalPath;
    WavFile wav = {};
    if (CreateWav(&wav, dup(out.wav.fd), kCaptureSampleRate) != 0) {
        exitCode = CantCreate(wavName, errno);
        RemoveOutputs(&out);
        RestoreSignals();
        return exitCode;
    }
    const int audio = RenderAudio(&wav, sampleCount);
    if (audio == 1) exitCode = CantCreate(wavName, errno);
    if (exitCode == 0 && stopSignal == 0 && FlushWav(&wav) != 0) exitCode = CantCreate(wavName, errno);

    int targetOpen = 0;
    if (exitCode == 0 && stopSignal == 0) {
        if (OpenOffscreenTarget(kCaptureWidth, kCaptureHeight) != 0) {
            exitCode = 1;
        } else {
            targetOpen = 1;
        }
    }

    VideoEncoder encoder = {0, -1};
    if (exitCode == 0 && stopSignal == 0 && options.videoPath != nullptr) {
        const VideoSettings settings = {ffmpeg.c_str(), out.video.fd, out.wav.fd,
                                        options.container, options.rate, kCaptureWidth, kCaptureHeight};
        if (StartVideoEncoder(&encoder, &settings) != 0) {
            std::fprintf(stderr, "quenmar-intro: cannot start %s: %s\n", ffmpeg.c_str(), std::strerror(errno));
            exitCode = 1;
        }
    }

    uint64_t done = 0;
    if (exitCode == 0 && stopSignal == 0) {
        // The show starts as it does live: the render state, then the assets and
        // the first flash, all at T0.
        SetupView(kCaptureWidth, kCaptureHeight);
        if (StartShowAt(options.startTick) != 0) {
            std::fprintf(stderr, "quenmar-intro: warning: some pictures did not load\n");
        }

        const PipelineSettings pipeline = {options.directory, options.videoPath != nullptr ? &encoder : nullptr,
                                           DefaultPngThreads(), kCaptureWidth, kCaptureHeight};
        StartFramePipeline(&pipeline);
        CaptureProgress progress = {};
        StartProgress(&progress, stderr, frameCount,
                      static_cast<double>(options.rate.denominator) / static_cast<double>(options.rate.numerator));
        for (uint64_t k = 0; k < frameCount && stopSignal == 0; ++k) {
            uint8_t* frame = AcquireFrameBuffer();
            if (frame == nullptr) break;
            DrawShowFrameAt(static_cast<uint32_t>(CaptureFrameTime(options.rate, k)));
            ReadOffscreenFrame(frame);
            SubmitFrame(k, frame);
            UpdateProgress(&progress, FramesCompleted(), 0);
        }
        const int failure = FinishFramePipeline();
        done = FramesCompleted();
        UpdateProgress(&progress, done, 1);
        EndProgress(&progress);
        EndShow();
        if (failure == kPipelinePngFailed) {
            const PngFailure cause = FirstPngFailure();
            char path[4096];
            FramePath(path, sizeof path, options.directory, cause.frame);
            std::fprintf(stderr, "quenmar-intro: cannot write %s: %s\n", path, OutputErrorText(cause.error));
            exitCode = kExitCantCreate;
        } else if (failure == kPipelineVideoFailed) {
            std::fprintf(stderr, "quenmar-intro: ffmpeg stopped taking frames\n");
            exitCode = 1;
        }
    }
    if (targetOpen) CloseOffscreenTarget();

    if (encoder.child != 0) {
        if (exitCode != 0 || done == 0) {
            AbortVideoEncoder(&encoder);
        } else if (FinishVideoEncoder(&encoder) != 0) {
            std::fprintf(stderr, "quenmar-intro: ffmpeg could not write %s\n", out.videoPath.c_str());
            exitCode = 1;
        }
    }

    // The sound ends where the pictures end, also when the capture was stopped.
    if (wav.file != nullptr) {
        int failed = 0;
        const uint64_t samples = CaptureSampleCount(options.rate, done);
        if (samples < wav.framesWritten) failed |= TrimWav(&wav, samples);
        failed |= FinishWav(&wav);
        if (failed != 0 && exitCode == 0) exitCode = CantCreate(wavName, errno);
    }
    if (exitCode == 0 && !out.wavFinalPath.empty()) {
        const int error = CommitOutputFile(&out.wav);
        if (error != 0) exitCode = CantCreate(out.wavFinalPath, error);
    }
    const bool videoWritten = encoder.child == 0 && options.videoPath != nullptr && exitCode == 0 && done > 0;
    if (videoWritten) {
        const int error = CommitOutputFile(&out.video);
        if (error != 0) exitCode = CantCreate(out.videoPath, error);
    }
    RemoveOutputs(&out);

    const int stopped = stopSignal;
    RestoreSignals();
    if (exitCode != 0) return exitCode;
    PrintSummary(options, out, done, frameCount, ProgressClock() - startedAt, stopped, videoWritten);
    return stopped != 0 ? 128 + stopped : 0;
}
