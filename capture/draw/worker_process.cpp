/*
 * Starts a copy of this program as a worker and ties it to the parent by two pipes, orders going
 * down and reports coming back. StartWorkerProcess puts the worker's pipe ends on its command line
 * as numbers, and AdoptWorkerPipes turns them back into descriptors on the other side. The parent
 * later closes the orders and waits, which WaitForWorkerProcess does in one call.
 */
#include "capture/draw/worker_process.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A number named on the worker's command line. 0, or 1 for anything else.
int ParseNumber(const char* text, intptr_t* number) {
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    // strtoll reports overflow only through errno, so an old value must be cleared first.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // Text left over after the digits, as in "7x", is refused, and so are zero and negative
    // numbers.
    if (errno != 0 || *end != '\0' || value <= 0) return 1;
    *number = static_cast<intptr_t>(value);
    return 0;
}

}  // namespace

int WorkerProcessesAvailable() { return ProgramPath().empty() ? 0 : 1; }

int StartWorkerProcess(WorkerProcess* worker, const std::vector<std::string>& captureArgs, int rasterThreads,
                       const std::vector<int>& inherited) {
    *worker = {0, -1, -1};
    int orders[2];
    int reports[2];
    if (MakePipe(orders, 0) != 0) return 1;
    if (MakePipe(reports, 0) != 0) {
        CloseDescriptor(orders[0]);
        CloseDescriptor(orders[1]);
        return 1;
    }
    std::vector<std::string> args = {"quenmar-intro", kWorkerOption, std::to_string(InheritedNumber(orders[0])),
                                     std::to_string(InheritedNumber(reports[1]))};
    args.insert(args.end(), captureArgs.begin(), captureArgs.end());
    const std::vector<std::string> environment = EnvironmentWith("LP_NUM_THREADS", std::to_string(rasterThreads));
    // Only the worker's own two ends are passed on, along with the caller's files.
    std::vector<int> kept = {orders[0], reports[1]};
    kept.insert(kept.end(), inherited.begin(), inherited.end());
    const std::string program = ProgramPath();
    // Told of the capture's death, it ends at once with no unfinished file left.
    const ChildStart start = {program.c_str(), &args, &environment, kChildNullDevice, kChildSharesOurs,
                              kChildSharesOurs, kept, {}, ChildDeath::kTold, 0};
    ChildHandle child = 0;
    const int spawned = StartTiedChild(start, &child);
    // The parent drops its copies of the worker's ends, started or not; holding the write end of
    // the reports would keep their reader from ever seeing the end.
    CloseDescriptor(orders[0]);
    CloseDescriptor(reports[1]);
    if (spawned != 0) {
        CloseDescriptor(orders[1]);
        CloseDescriptor(reports[0]);
        // Set after the closes, which could otherwise overwrite the reason.
        errno = spawned;
        return 1;
    }
    *worker = {child, orders[1], reports[0]};
    return 0;
}

void EndWorkerOrders(WorkerProcess* worker) {
    CloseDescriptor(worker->orders);
    worker->orders = -1;
}

void KillWorkerProcess(const WorkerProcess& worker) { KillChild(worker.child); }

int WaitForWorkerProcess(WorkerProcess* worker) {
    // Closed before the wait, since a worker still expecting orders would not end and the wait
    // would not return.
    EndWorkerOrders(worker);
    const int code = worker->child != 0 ? WaitForChild(worker->child) : -1;
    CloseDescriptor(worker->reports);
    *worker = {0, -1, -1};
    return code == 0 ? 0 : 1;
}

int AdoptWorkerPipes(const char* ordersText, const char* reportsText, int* orders, int* reports) {
    intptr_t ordersNumber = 0;
    intptr_t reportsNumber = 0;
    // Both texts are parsed before either pipe is adopted, so a bad number leaves the outputs
    // untouched.
    if (ParseNumber(ordersText, &ordersNumber) != 0 || ParseNumber(reportsText, &reportsNumber) != 0) return 1;
    *orders = AdoptInheritedPipe(ordersNumber);
    *reports = AdoptInheritedPipe(reportsNumber);
    return *orders >= 0 && *reports >= 0 ? 0 : 1;
}

int InheritedSegmentFile(const WorkerProcess&, int fd) { return static_cast<int>(InheritedNumber(fd)); }

int AdoptSegmentFile(int number) { return AdoptInheritedFile(number); }
