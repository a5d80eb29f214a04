// The two sides of a capture drawn by worker processes (worker_process.h).
// The parent greets each worker, orders it to draw one segment at a time, in
// the order of the show, to whichever is free, and hears how far each segment
// has come; a worker whose orders end (its parent gone or done) ends too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "capture/draw/segment_drawer.h"

// In a worker: checks the pipes and the parent's greeting on them, named by
// the command line after kWorkerOption. 0, or the exit code after saying that
// the option is the capture's own.
int AcceptWorkerStart(int argc, char** argv);

// In a worker, once accepted: draws the segments it is ordered to. Its exit code.
int RunCaptureWorker(const CaptureOptions& options);

struct WorkerDispatch {
    std::vector<std::string> captureArgs;  // the capture's command line, without the program's name
    int workers;
    int rasterThreads;  // LP_NUM_THREADS of each
    int pngThreads;     // each one's PNG and conversion threads
    uint64_t frameCount;
    std::vector<int> segmentFds;  // inherited by every worker
    int frameFolderFd;            // the frame folder, held open and inherited by every worker; -1: none
    size_t pipelineBudget;        // each one's frame pipeline's
    void (*segmentWritten)(uint64_t segment);  // hears of each segment written in full; may be null
    // Runs once every worker is started with its first segment ordered, so
    // that their start and that work share the time; nonzero stops them.
    // May be null.
    int (*meanwhile)();
};

// Draws the whole capture with worker processes until it is done, one fails
// or a stop signal arrives. `outcomes` gets one entry per segment begun, in
// order; `progress` hears the frames completed so far. 0, or 1 when a worker
// could not start or ended before its work was done (said on standard error).
int DrawWithWorkers(const WorkerDispatch& dispatch, void (*progress)(uint64_t framesDone),
                    std::vector<SegmentOutcome>* outcomes, int* picturesMissing);
