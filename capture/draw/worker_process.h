// The capture's drawing workers as processes: this same program started
// again with the internal option --capture-worker and two pipes only the
// parent holds the other ends of, one for its orders and one for its reports.
// A worker started by hand has no such pipes, or no greeting on them, and
// refuses. The worker runs in a process group of its own, so a Ctrl-C at the
// terminal reaches the parent only, which then stops the workers by an order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The children, their pipes, ReadRecord and WriteRecord, the process ids and
// NoteProgramPath (called first thing at start, so that a worker can be
// started from this program's own file) are the platform's.
#include "platform/platform.h"

constexpr const char* kWorkerOption = "--capture-worker";

// 1 where the program's path is known, so workers can be started; 0 where a
// capture draws in its own process.
int WorkerProcessesAvailable();

struct WorkerProcess {
    ChildHandle child;  // 0: none
    int orders;   // write end of the worker's orders; -1 when closed
    int reports;  // read end of its reports; -1 when closed
};

// Starts the program as a worker with `captureArgs` (the capture's own
// command line, the program's name left out), llvmpipe's rasteriser threads
// set to `rasterThreads` and the files in `inherited` open for it. 0, or 1
// when it cannot be started.
int StartWorkerProcess(WorkerProcess* worker, const std::vector<std::string>& captureArgs, int rasterThreads,
                       const std::vector<int>& inherited);

// The number the worker knows an inherited file by (the parent's side).
int InheritedSegmentFile(const WorkerProcess& worker, int fd);

// The worker's own descriptor for that number, kept from its own children.
int AdoptSegmentFile(int number);

// Closes the orders: the worker ends once it has done those it had.
void EndWorkerOrders(WorkerProcess* worker);

// Ends the worker at once, wherever it is (stopped, hung): the way out of
// a stop it does not answer. WaitForWorkerProcess still reaps it.
void KillWorkerProcess(const WorkerProcess& worker);

// Ends the orders, waits for the worker and closes its reports (whose
// reader must have seen their end): 0 when it ended with 0, else 1.
int WaitForWorkerProcess(WorkerProcess* worker);

// In a worker: the two pipe ends named on its command line, checked to be
// pipes. 0, or 1 for anything else.
int AdoptWorkerPipes(const char* ordersText, const char* reportsText, int* orders, int* reports);
