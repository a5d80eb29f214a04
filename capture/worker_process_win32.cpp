// The Windows form of the capture's workers: none yet. A capture on Windows
// draws every segment in its own process (the files are the same bytes), and
// the worker option is refused as it is when started by hand elsewhere.
#include "capture/worker_process.h"

#include <windows.h>

#include <cerrno>

int WorkerProcessesAvailable() { return 0; }

int StartWorkerProcess(WorkerProcess* worker, const std::vector<std::string>&, int, const std::vector<int>&) {
    *worker = {nullptr, -1, -1};
    errno = ENOSYS;
    return 1;
}

void EndWorkerOrders(WorkerProcess* worker) { worker->orders = -1; }

int WaitForWorkerProcess(WorkerProcess* worker) {
    *worker = {nullptr, -1, -1};
    return 1;
}

int AdoptWorkerPipes(const char*, const char*, int*, int*) { return 1; }

int InheritedSegmentFile(const WorkerProcess&, int fd) { return fd; }

int AdoptSegmentFile(int number) { return number; }

int ReadRecord(int, void*, size_t) { return 1; }

int WriteRecord(int, const void*, size_t) { return 1; }

unsigned long ParentProcessId() { return 0; }

unsigned long OwnProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }
