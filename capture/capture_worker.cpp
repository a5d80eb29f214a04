#include "capture/capture_worker.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "capture/draw/segments.h"
#include "capture/draw/worker_process.h"
#include "capture/stop_signals.h"
#include "capture/video/video_encoder.h"

namespace {

constexpr uint32_t kGreetingMagic = 0x4B574D51;  // "QMWK"

struct WorkerGreeting {
    uint32_t magic;
    uint32_t pngThreads;
    uint64_t parentId;
    uint32_t segmentCount;  // as many descriptors of segment files follow, each an int32_t
    int32_t frameFolder;    // the frame folder's descriptor as the worker knows it; -1: none
    uint64_t pipelineBudget;
};

enum WorkerOrderKind : uint32_t { kOrderDraw = 1, kOrderStop = 2 };

struct WorkerOrder {
    uint32_t kind;
    uint32_t unused;
    uint64_t segment;
};

// Ready or no-context comes once, before any segment; progress and done then follow for each
// segment drawn.
enum WorkerReportKind : uint32_t { kReportReady = 1, kReportNoContext = 2, kReportProgress = 3, kReportDone = 4 };

// `completed` is a position in the whole show, not a count within the segment: in a 3600-frame
// capture segment 1 starts at frame 240, so 300 means 60 of its frames are done. `failure`,
// `failedFrame` and `error` are filled in only for a done report, `picturesMissing` only for a
// ready one.
struct WorkerReport {
    uint32_t kind;
    int32_t failure;
    uint64_t segment;
    uint64_t completed;
    uint64_t failedFrame;
    int32_t error;
    int32_t picturesMissing;
};

// The worker's side. Its orders are read by a thread of their own, so that a
// stop reaches the drawing between two frames.
struct WorkerSide {
    int orders;
    int reports;
    uint32_t pngThreads;
    size_t pipelineBudget;
    std::vector<int> segmentFds;
    int frameFolderFd;  // every PNG goes into this folder, the capture's own
    // Guards the queue and the two flags below, which the order thread writes while the drawing
    // thread reads them.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<uint64_t> segments;
    int stopOrdered;
    int ordersEnded;  // the parent closed them, or is gone
    uint64_t segment;  // the one being drawn
};

// One static instance, because the stop and progress callbacks are plain functions with no
// argument to carry it. Static storage also starts both flags at zero and outlives the detached
// reader's use of it during the run.
WorkerSide& Worker() {
    static WorkerSide side;
    return side;
}

int WorkerStopRequested() {
    WorkerSide& w = Worker();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.stopOrdered || StopSignal() != 0;
}

void SendReport(const WorkerReport& report) { WriteRecord(Worker().reports, &report, sizeof report); }

// Runs inside DrawSegment, so the segment set just before that call is the one reported.
void ReportProgress(uint64_t completed) {
    WorkerReport report = {};
    report.kind = kReportProgress;
    report.segment = Worker().segment;
    report.completed = completed;
    SendReport(report);
}

// Queues draw orders as they come, even while a segment is being drawn, and wakes the main loop
// for each record. It returns when the pipe ends or a read fails.
void ReadOrders() {
    WorkerSide& w = Worker();
    WorkerOrder order = {};
    while (ReadRecord(w.orders, &order, sizeof order) == 0) {
        std::lock_guard<std::mutex> hold(w.lock);
        if (order.kind == kOrderDraw) w.segments.push_back(order.segment);
        if (order.kind == kOrderStop) w.stopOrdered = 1;
        w.changed.notify_all();
    }
    // The parent ends the orders only once the worker has none left, so an
    // end with work in hand means the parent is gone: the worker stops.
    std::lock_guard<std::mutex> hold(w.lock);
    w.ordersEnded = 1;
    w.stopOrdered = 1;
    w.changed.notify_all();
}

int RefuseWorkerStart() {
    std::fprintf(stderr, "quenmar-intro: %s is the capture's own and runs only when a capture starts it\n",
                 kWorkerOption);
    return 64;
}

}  // namespace

int AcceptWorkerStart(int argc, char** argv) {
    WorkerSide& w = Worker();
    if (argc < 4 || AdoptWorkerPipes(argv[2], argv[3], &w.orders, &w.reports) != 0) return RefuseWorkerStart();
    WorkerGreeting greeting = {};
    if (ReadRecord(w.orders, &greeting, sizeof greeting) != 0 || greeting.magic != kGreetingMagic ||
        greeting.parentId != ParentProcessId() || greeting.segmentCount > kMaxSegments) {
        return RefuseWorkerStart();
    }
    std::vector<int32_t> fds(greeting.segmentCount);
    if (ReadRecord(w.orders, fds.data(), fds.size() * sizeof(int32_t)) != 0) return RefuseWorkerStart();
    w.pngThreads = greeting.pngThreads;
    w.pipelineBudget = static_cast<size_t>(greeting.pipelineBudget);
    for (const int32_t fd : fds) w.segmentFds.push_back(AdoptSegmentFile(fd));
    w.frameFolderFd = greeting.frameFolder >= 0 ? AdoptSegmentFile(greeting.frameFolder) : -1;
    return 0;
}

int RunCaptureWorker(const CaptureOptions& options) {
    WorkerSide& w = Worker();
    // The parent stops a worker by an order; a signal sent to the worker
    // itself stops it the same way.
    CatchStopSignals();
    const uint64_t frameCount = CaptureFrameCount(options.rate, EffectiveCaptureLength(options));
    const std::string ffmpeg = options.videoPath != nullptr ? FindFfmpeg() : "";
    if (options.videoPath != nullptr && w.segmentFds.size() != SegmentCount(frameCount)) return RefuseWorkerStart();
    if ((options.directory != nullptr) != (w.frameFolderFd >= 0)) return RefuseWorkerStart();
    const SegmentDrawerSettings settings = {DrawnFramesOf(options, frameCount), frameCount,
                                            ffmpeg.c_str(), &w.segmentFds, w.frameFolderFd,
                                            static_cast<int>(w.pngThreads), w.pipelineBudget};
    int picturesMissing = 0;
    WorkerReport report = {};
    if (OpenSegmentDrawer(&settings, &picturesMissing) != 0) {
        report.kind = kReportNoContext;
        SendReport(report);
        return 1;
    }
    report.kind = kReportReady;
    report.picturesMissing = picturesMissing;
    SendReport(report);
    std::thread reader(ReadOrders);
    reader.detach();  // it ends with the orders, or with the process
    for (;;) {
        uint64_t segment = 0;
        {
            std::unique_lock<std::mutex> hold(w.lock);
            w.changed.wait(hold, [&] { return !w.segments.empty() || w.stopOrdered || w.ordersEnded; });
            if (w.stopOrdered) break;
            segment = w.segments.front();
            w.segments.pop_front();
            w.segment = segment;
        }
        const SegmentOutcome outcome = DrawSegment(segment, WorkerStopRequested, ReportProgress);
        report = {};
        report.kind = kReportDone;
        report.segment = segment;
        report.completed = outcome.completed;
        report.failure = outcome.failure;
        report.failedFrame = outcome.png.frame;
        report.error = outcome.png.error;
        SendReport(report);
        if (outcome.failure != kPipelineOk) break;
    }
    CloseSegmentDrawer();
    // Stopped by a signal of its own rather than by an order: the parent
    // takes that for the failure it is.
    return StopSignal() != 0 ? 128 + StopSignal() : 0;
}

namespace {

// How long the workers have to answer a stop before they are ended: one
// finishes the frame in hand and its segment's file well within it.
constexpr auto kStopAnswerTime = std::chrono::seconds(3);

// The parent's side: one reader thread per worker puts its reports here.
struct ParentSide {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<int, WorkerReport>> reports;
    std::vector<int> ended;  // by worker: its reports have ended
};

// Marks the worker ended only after its last report is queued, which lets the parent handle all of
// them before it judges the ending.
void ReadReports(ParentSide* parent, int index, int fd) {
    WorkerReport report = {};
    while (ReadRecord(fd, &report, sizeof report) == 0) {
        std::lock_guard<std::mutex> hold(parent->lock);
        parent->reports.emplace_back(index, report);
        parent->changed.notify_all();
    }
    std::lock_guard<std::mutex> hold(parent->lock);
    parent->ended[static_cast<size_t>(index)] = 1;
    parent->changed.notify_all();
}

int Greet(const WorkerProcess& worker, const WorkerDispatch& dispatch) {
    const int32_t frameFolder = dispatch.frameFolderFd >= 0 ? InheritedSegmentFile(worker, dispatch.frameFolderFd) : -1;
    const WorkerGreeting greeting = {kGreetingMagic, static_cast<uint32_t>(dispatch.pngThreads), OwnProcessId(),
                                     static_cast<uint32_t>(dispatch.segmentFds.size()), frameFolder,
                                     dispatch.pipelineBudget};
    if (WriteRecord(worker.orders, &greeting, sizeof greeting) != 0) return 1;
    std::vector<int32_t> fds;
    for (const int fd : dispatch.segmentFds) fds.push_back(InheritedSegmentFile(worker, fd));
    return WriteRecord(worker.orders, fds.data(), fds.size() * sizeof(int32_t));
}

int Order(const WorkerProcess& worker, uint32_t kind, uint64_t segment) {
    const WorkerOrder order = {kind, 0, segment};
    return WriteRecord(worker.orders, &order, sizeof order);
}

}  // namespace

int DrawWithWorkers(const WorkerDispatch& dispatch, void (*progress)(uint64_t framesDone),
                    std::vector<SegmentOutcome>* outcomes, int* picturesMissing) {
    const uint64_t segmentCount = SegmentCount(dispatch.frameCount);
    outcomes->clear();
    *picturesMissing = 0;
    if (dispatch.segmentFds.size() > kMaxSegments) return 1;
    ParentSide parent;
    std::vector<WorkerProcess> workers(static_cast<size_t>(dispatch.workers), WorkerProcess{0, -1, -1});
    parent.ended.assign(workers.size(), 0);
    std::vector<std::thread> readers;
    int failed = 0;
    // The frame folder goes to every worker beside the segments' files.
    std::vector<int> inherited = dispatch.segmentFds;
    if (dispatch.frameFolderFd >= 0) inherited.push_back(dispatch.frameFolderFd);
    for (size_t i = 0; i < workers.size() && failed == 0; ++i) {
        if (StartWorkerProcess(&workers[i], dispatch.captureArgs, dispatch.rasterThreads, inherited) != 0 ||
            Greet(workers[i], dispatch) != 0) {
            std::fprintf(stderr, "quenmar-intro: cannot start a capture worker: %s\n", std::strerror(errno));
            failed = 1;
            break;
        }
        readers.emplace_back(ReadReports, &parent, static_cast<int>(i), workers[i].reports);
    }

    // Each worker has one segment in hand at a time; the next goes to
    // whichever is free first, so the last ones spread over them all.
    std::vector<uint64_t> inHand(workers.size(), 0);   // segments ordered and not yet done, by worker
    std::vector<int> ready(workers.size(), 0);
    std::vector<uint64_t> segmentOf(workers.size(), 0);  // the last one ordered, by worker
    std::vector<uint64_t> segmentDone;                 // frames completed by segment
    uint64_t nextSegment = 0;
    int stopping = failed;
    auto stopBegan = std::chrono::steady_clock::now();
    size_t running = readers.size();
    auto orderNext = [&](size_t i) {
        if (stopping || nextSegment >= segmentCount) return;
        if (Order(workers[i], kOrderDraw, nextSegment) != 0) return;
        outcomes->push_back({SegmentFirstFrame(nextSegment, dispatch.frameCount), kPipelineOk, {0, 0}});
        segmentDone.push_back(0);
        segmentOf[i] = nextSegment;
        ++nextSegment;
        ++inHand[i];
    };
    auto stopAll = [&] {
        if (stopping) return;
        stopping = 1;
        stopBegan = std::chrono::steady_clock::now();
        for (const WorkerProcess& worker : workers) {
            if (worker.orders >= 0) Order(worker, kOrderStop, 0);
        }
    };
    std::vector<int> killed(workers.size(), 0);
    // The first segments are ordered at once: each worker reads its order
    // once it is ready, and draws while the capture does its own work.
    for (size_t i = 0; i < readers.size(); ++i) orderNext(i);
    if (!stopping && dispatch.meanwhile != nullptr && dispatch.meanwhile() != 0) stopAll();
    std::vector<int> endedSeen(workers.size(), 0);
    std::unique_lock<std::mutex> hold(parent.lock);
    while (running > 0) {
        parent.changed.wait_for(hold, std::chrono::milliseconds(50));
        if (StopSignal() != 0) stopAll();
        while (!parent.reports.empty()) {
            const auto [index, report] = parent.reports.front();
            parent.reports.pop_front();
            const size_t i = static_cast<size_t>(index);
            hold.unlock();
            if (report.kind == kReportNoContext) {
                std::fprintf(stderr, "quenmar-intro: a capture worker could not open its framebuffer\n");
                failed = 1;
                stopAll();
            } else if (report.kind == kReportReady) {
                ready[i] = 1;
                *picturesMissing |= report.picturesMissing;
                if (inHand[i] == 0) orderNext(i);
            } else if (report.segment < outcomes->size()) {
                SegmentOutcome& outcome = (*outcomes)[static_cast<size_t>(report.segment)];
                outcome.completed = report.completed;
                uint64_t total = 0;
                segmentDone[static_cast<size_t>(report.segment)] = report.completed - SegmentFirstFrame(report.segment, dispatch.frameCount);
                for (const uint64_t done : segmentDone) total += done;
                if (progress != nullptr) progress(total);
                if (report.kind == kReportDone) {
                    // Only an order stops a segment short: anything else that
                    // did (a signal sent to the worker) fails the capture.
                    if (!stopping && report.failure == kPipelineOk &&
                        report.completed != SegmentEndFrame(report.segment, dispatch.frameCount)) {
                        std::fprintf(stderr, "quenmar-intro: a capture worker was stopped before its segment was done\n");
                        failed = 1;
                        stopAll();
                    }
                    outcome.failure = report.failure;
                    outcome.png = {report.failedFrame, report.error};
                    --inHand[i];
                    if (report.failure != kPipelineOk) stopAll();
                    orderNext(i);
                }
            }
            if (inHand[i] == 0 && ready[i] && (stopping || nextSegment >= segmentCount)) {
                EndWorkerOrders(&workers[i]);  // so it ends
            }
            hold.lock();
        }
        for (size_t i = 0; i < workers.size(); ++i) {
            if (i >= readers.size() || !parent.ended[i] || endedSeen[i]) continue;
            endedSeen[i] = 1;
            --running;
            // A segment it ended without reporting done counts for nothing:
            // it may have drawn beyond its last report, and a video segment
            // it was writing is unfinished. After a stop a worker may leave
            // the segment it had queued undone.
            if (inHand[i] != 0) {
                (*outcomes)[static_cast<size_t>(segmentOf[i])].completed =
                    SegmentFirstFrame(segmentOf[i], dispatch.frameCount);
            }
            if (!stopping && (inHand[i] != 0 || !ready[i])) {
                std::fprintf(stderr, "quenmar-intro: a capture worker ended before its work was done\n");
                failed = 1;
                stopAll();
            }
        }
        // A worker that does not answer the stop (stopped by SIGSTOP, hung)
        // is ended, so that a stop always ends the capture.
        if (stopping && std::chrono::steady_clock::now() - stopBegan >= kStopAnswerTime) {
            for (size_t i = 0; i < readers.size(); ++i) {
                if (parent.ended[i] || killed[i]) continue;
                std::fprintf(stderr, "quenmar-intro: a capture worker did not answer the stop and was ended\n");
                KillWorkerProcess(workers[i]);
                killed[i] = 1;
            }
        }
    }
    hold.unlock();
    for (std::thread& reader : readers) reader.join();
    for (WorkerProcess& worker : workers) {
        if (worker.child != 0 && WaitForWorkerProcess(&worker) != 0 && !failed && !stopping) {
            std::fprintf(stderr, "quenmar-intro: a capture worker failed\n");
            failed = 1;
        }
    }
    // Segments ordered but never begun (after a stop) keep completed at their
    // first frame: not drawn.
    return failed;
}
