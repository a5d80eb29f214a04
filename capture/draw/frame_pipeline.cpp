#include "capture/draw/frame_pipeline.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "capture/files/folder_files.h"
#include "capture/files/png_writer.h"
#include "capture/video/output_kinds.h"
#include "capture/video/yuv_frame.h"
#include "platform/platform.h"

namespace {

constexpr int kVideoOnlyWorkers = 3;

struct FrameSlot {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> video;  // the frame as the video encoder takes it
    uint64_t index;
    int pendingWriters;  // PNG and video writers still to see this frame
    int failed;          // a writer could not write it, or skipped it after a failure
    int pngWritten;
};

struct PipelineState {
    PipelineSettings settings;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<FrameSlot> slots;
    std::vector<int> freeSlots;
    std::deque<int> pngQueue;
    std::deque<int> convertQueue;        // frames still to be put in the video's layout
    std::map<uint64_t, int> videoReady;  // converted frames by index, for the writer to take in order
    uint64_t submitted;  // one past the last frame submitted
    uint64_t nextVideoFrame;
    std::vector<std::thread> threads;
    std::set<uint64_t> doneAhead;    // written frames beyond the complete prefix
    std::vector<uint64_t> strayPngs;  // PNGs of frames another writer failed
    uint64_t completed;
    int failure;
    PngFailure pngFailure;
    int stopping;
};

// Built on first use and kept: it holds threads and locks, which a plain
// zero-initialised record cannot.
PipelineState& Pipeline() {
    static PipelineState state;
    return state;
}

// Under the lock: one writer is done with a slot. A frame that was not written
// everywhere never joins the complete prefix, which therefore ends before it.
void ReleaseSlot(PipelineState& p, int slot) {
    FrameSlot& frame = p.slots[static_cast<size_t>(slot)];
    if (--frame.pendingWriters > 0) return;
    if (frame.failed) {
        if (frame.pngWritten) p.strayPngs.push_back(frame.index);
    } else if (frame.index == p.completed) {
        ++p.completed;
        while (!p.doneAhead.empty() && *p.doneAhead.begin() == p.completed) {
            p.doneAhead.erase(p.doneAhead.begin());
            ++p.completed;
        }
    } else {
        p.doneAhead.insert(frame.index);
    }
    p.freeSlots.push_back(slot);
    p.changed.notify_all();
}

// The frame in the layout ffmpeg's encoder takes: for H.264 planar 4:2:0
// Y'CbCr by the matrix the file is tagged with; for FFV1 blue, green, red and
// a zero byte, top row first. So ffmpeg converts nothing.
void ToVideoLayout(const PipelineSettings& settings, const uint8_t* frame, uint8_t* out);

// One worker: converts frames for the video first (the video is written in
// frame order, so it must not wait), and otherwise writes PNGs.
void RunWorker() {
    PipelineState& p = Pipeline();
    char name[64];
    PngEncoder encoder = {};
    const int encoderFailed = p.settings.frameFolderFd >= 0 ? OpenPngEncoder(&encoder) : 0;
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        p.changed.wait(hold, [&] { return !p.convertQueue.empty() || !p.pngQueue.empty() || p.stopping; });
        if (!p.convertQueue.empty()) {
            const int slot = p.convertQueue.front();
            p.convertQueue.pop_front();
            FrameSlot& frame = p.slots[static_cast<size_t>(slot)];
            const bool failedAlready = p.failure != kPipelineOk;
            hold.unlock();
            if (!failedAlready) ToVideoLayout(p.settings, frame.pixels.data(), frame.video.data());
            hold.lock();
            p.videoReady[frame.index] = slot;
            p.changed.notify_all();
            continue;
        }
        if (p.pngQueue.empty()) {
            hold.unlock();
            ClosePngEncoder(&encoder);
            return;
        }
        const int slot = p.pngQueue.front();
        p.pngQueue.pop_front();
        const FrameSlot& frame = p.slots[static_cast<size_t>(slot)];
        const bool failedAlready = p.failure != kPipelineOk;
        hold.unlock();
        int failed = 0;
        if (!failedAlready) {
            FrameName(name, sizeof name, frame.index);
            const FrameLayout layout = {p.settings.width, p.settings.height, 4, 1};
            failed = encoderFailed != 0 ? ENOMEM
                                        : WritePngFileAt(&encoder, p.settings.frameFolderFd, name,
                                                         frame.pixels.data(), layout);
        }
        hold.lock();
        if (failed != 0 && p.failure == kPipelineOk) {
            p.failure = kPipelinePngFailed;
            p.pngFailure = {frame.index, failed};
        }
        if (failed != 0 || failedAlready) p.slots[static_cast<size_t>(slot)].failed = 1;
        if (failed == 0 && !failedAlready) p.slots[static_cast<size_t>(slot)].pngWritten = 1;
        ReleaseSlot(p, slot);
    }
}

size_t VideoFrameBytes(const PipelineSettings& settings) {
    if (settings.videoContainer->layout == VideoLayout::kYuv420) return YuvFrameBytes(settings.width, settings.height);
    return static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height) * 4;
}

void ToVideoLayout(const PipelineSettings& settings, const uint8_t* frame, uint8_t* out) {
    const int32_t width = settings.width;
    const int32_t height = settings.height;
    if (settings.videoContainer->layout == VideoLayout::kYuv420) {
        ToYuv420(frame, width, height, MatrixForHeight(height), out);
        return;
    }
    // A pixel as one word: red and blue trade places and the alpha byte goes.
    // Whole words let the compiler turn a row into vector shuffles (byte by
    // byte took ten times as long).
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = frame + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        uint8_t* to = out + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, from + 4 * static_cast<size_t>(x), 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            pixel = ((pixel & 0xFF00u) << 16) | (pixel & 0xFF0000u) | ((pixel >> 16) & 0xFF00u);
#else
            pixel = ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
#endif
            std::memcpy(to + 4 * static_cast<size_t>(x), &pixel, 4);
        }
    }
}

// Hands the converted frames to ffmpeg, each in its turn.
void RunVideoWriter() {
    PipelineState& p = Pipeline();
    const size_t bytes = VideoFrameBytes(p.settings);
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        p.changed.wait(hold, [&] {
            return p.videoReady.count(p.nextVideoFrame) != 0 || (p.stopping && p.nextVideoFrame == p.submitted);
        });
        const auto ready = p.videoReady.find(p.nextVideoFrame);
        if (ready == p.videoReady.end()) return;
        const int slot = ready->second;
        p.videoReady.erase(ready);
        ++p.nextVideoFrame;
        const FrameSlot& frame = p.slots[static_cast<size_t>(slot)];
        const bool failedAlready = p.failure != kPipelineOk;
        hold.unlock();
        const int failed = failedAlready ? 0 : WriteVideoFrame(p.settings.video, frame.video.data(), bytes);
        const int error = errno;
        hold.lock();
        if (failed != 0 && p.failure == kPipelineOk) {
            p.failure = error == ENOMEM ? kPipelineOutOfMemory : kPipelineVideoFailed;
        }
        if (failed != 0 || failedAlready) p.slots[static_cast<size_t>(slot)].failed = 1;
        ReleaseSlot(p, slot);
    }
}

}  // namespace

int DefaultPngThreads() {
    // The drawing thread and Mesa's few rasteriser threads keep five cores; the
    // rest encode. Drawing the swarm is the slower side, so more encoders than
    // that would only take cores from it.
    // The cores this process may run on (taskset), not all the machine has.
    const int encoders = UsableCores() - 5;
    if (encoders < 2) return 2;
    return encoders > 12 ? 12 : encoders;
}

void FrameName(char* out, size_t outSize, uint64_t index) {
    std::snprintf(out, outSize, "frame-%06llu.png", static_cast<unsigned long long>(index));
}

void FramePath(char* out, size_t outSize, const char* directory, uint64_t index) {
    char name[64];
    FrameName(name, sizeof name, index);
    std::snprintf(out, outSize, "%s/%s", directory, name);
}

namespace {

size_t Budget(const PipelineSettings& settings) {
    return settings.bufferBudget > 0 ? settings.bufferBudget : kFramePipelineBudget;
}

// The workers for these settings: the PNG encoders, fewer for a video alone,
// and no more encoders than half the budget holds (at least one).
int WorkerCount(const PipelineSettings& settings) {
    const int threads = settings.pngThreads < 1 ? 1 : settings.pngThreads;
    // A video alone needs only a few converters: its encoder is the slower side,
    // and every worker adds two frames to the buffers.
    int workers = settings.frameFolderFd >= 0 || settings.video != nullptr ? threads : 0;
    if (settings.frameFolderFd < 0 && workers > kVideoOnlyWorkers) workers = kVideoOnlyWorkers;
    const size_t encoderBytes = PngEncoderBytes(settings);
    if (encoderBytes > 0) {
        const size_t fitting = Budget(settings) / 2 / encoderBytes;
        if (static_cast<size_t>(workers) > fitting) workers = fitting > 1 ? static_cast<int>(fitting) : 1;
    }
    return workers;
}

}  // namespace

size_t PngEncoderBytes(const PipelineSettings& settings) {
    if (settings.frameFolderFd < 0) return 0;
    // The filtered frame (3 bytes a pixel and a filter byte a row), its
    // compressed bound (a little more) and libdeflate's compressor.
    const size_t pixels = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height);
    return 6 * pixels + 2 * static_cast<size_t>(settings.height) + (size_t{1} << 20);
}

size_t FramePipelineSlotBytes(const PipelineSettings& settings) {
    const size_t pixels = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height) * 4;
    return pixels + (settings.video != nullptr ? VideoFrameBytes(settings) : 0);
}

int FramePipelineWorkers(const PipelineSettings& settings) { return WorkerCount(settings); }

size_t FramePipelineSlots(const PipelineSettings& settings) {
    const int workers = WorkerCount(settings);
    const int writers = workers + (settings.video != nullptr ? 1 : 0);
    const size_t wanted = static_cast<size_t>(writers) * 2 + 2;
    const size_t slotBytes = FramePipelineSlotBytes(settings);
    const size_t encoders = static_cast<size_t>(workers) * PngEncoderBytes(settings);
    const size_t left = Budget(settings) > encoders ? Budget(settings) - encoders : 0;
    const size_t fitting = slotBytes > 0 ? left / slotBytes : wanted;
    const size_t slots = fitting < wanted ? fitting : wanted;
    return slots < 2 ? 2 : slots;
}

size_t FramePipelineBytes(const PipelineSettings& settings) {
    return FramePipelineSlots(settings) * FramePipelineSlotBytes(settings) +
           static_cast<size_t>(WorkerCount(settings)) * PngEncoderBytes(settings);
}

int StartFramePipeline(const PipelineSettings* settings) {
    if (settings == nullptr) return 1;
    PipelineState& p = Pipeline();
    p.settings = *settings;
    if (p.settings.pngThreads < 1) p.settings.pngThreads = 1;
    const int workers = WorkerCount(p.settings);
    const size_t slotCount = FramePipelineSlots(p.settings);
    const size_t bytes = static_cast<size_t>(settings->width) * static_cast<size_t>(settings->height) * 4;
    p.slots.clear();
    p.slots.resize(slotCount);
    p.freeSlots.clear();
    for (size_t i = 0; i < slotCount; ++i) {
        p.slots[i].pixels.assign(bytes, 0);
        if (settings->video != nullptr) p.slots[i].video.assign(VideoFrameBytes(p.settings), 0);
        p.freeSlots.push_back(static_cast<int>(i));
    }
    p.pngQueue.clear();
    p.convertQueue.clear();
    p.videoReady.clear();
    p.submitted = settings->firstFrame;
    p.nextVideoFrame = settings->firstFrame;
    p.doneAhead.clear();
    p.strayPngs.clear();
    p.completed = settings->firstFrame;
    p.failure = kPipelineOk;
    p.pngFailure = {0, 0};
    p.stopping = 0;
    for (int i = 0; i < workers; ++i) p.threads.emplace_back(RunWorker);
    if (settings->video != nullptr) p.threads.emplace_back(RunVideoWriter);
    return 0;
}

uint8_t* AcquireFrameBuffer() {
    PipelineState& p = Pipeline();
    std::unique_lock<std::mutex> hold(p.lock);
    p.changed.wait(hold, [&] { return !p.freeSlots.empty() || p.failure != kPipelineOk; });
    if (p.failure != kPipelineOk) return nullptr;
    return p.slots[static_cast<size_t>(p.freeSlots.back())].pixels.data();
}

void SubmitFrame(uint64_t index, uint8_t* buffer) {
    PipelineState& p = Pipeline();
    std::lock_guard<std::mutex> hold(p.lock);
    for (size_t i = 0; i < p.freeSlots.size(); ++i) {
        const int slot = p.freeSlots[i];
        FrameSlot& frame = p.slots[static_cast<size_t>(slot)];
        if (frame.pixels.data() != buffer) continue;
        p.freeSlots.erase(p.freeSlots.begin() + static_cast<std::ptrdiff_t>(i));
        frame.index = index;
        frame.pendingWriters = 0;
        frame.failed = 0;
        frame.pngWritten = 0;
        ++p.submitted;
        if (p.settings.frameFolderFd >= 0) {
            ++frame.pendingWriters;
            p.pngQueue.push_back(slot);
        }
        if (p.settings.video != nullptr) {
            ++frame.pendingWriters;
            p.convertQueue.push_back(slot);
        }
        if (frame.pendingWriters == 0) {
            frame.pendingWriters = 1;
            ReleaseSlot(p, slot);
        }
        p.changed.notify_all();
        return;
    }
}

PngFailure FirstPngFailure() {
    PipelineState& p = Pipeline();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.pngFailure;
}

uint64_t FramesCompleted() {
    PipelineState& p = Pipeline();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.completed;
}

int FinishFramePipeline() {
    PipelineState& p = Pipeline();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.stopping = 1;
        p.changed.notify_all();
    }
    for (std::thread& thread : p.threads) thread.join();
    p.threads.clear();
    // After a failure the frames written beyond the first gap go again: what is
    // left is always the first frames .. FramesCompleted()-1.
    if (p.settings.frameFolderFd >= 0) {
        char name[64];
        for (const uint64_t index : p.doneAhead) {
            FrameName(name, sizeof name, index);
            RemoveFileIn(p.settings.frameFolderFd, name);
        }
        for (const uint64_t index : p.strayPngs) {
            FrameName(name, sizeof name, index);
            RemoveFileIn(p.settings.frameFolderFd, name);
        }
    }
    p.doneAhead.clear();
    p.strayPngs.clear();
    const int failure = p.failure;
    p.slots.clear();
    p.slots.shrink_to_fit();
    p.freeSlots.clear();
    return failure;
}
