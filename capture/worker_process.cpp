/*
 * Starts further processes of this program as workers and exchanges fixed-size records with them
 * over two pipes, one for orders and one for reports. NoteProgramPath must have run first, since
 * StartWorkerProcess spawns the path it stored. The parent writes orders, reads reports and
 * finally calls WaitForWorkerProcess; the worker turns the two numbers on its command line back
 * into descriptors with AdoptWorkerPipes. Closing the orders pipe is how the parent says that
 * nothing more will come.
 */
#include "capture/worker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "capture/child_spawn.h"

extern char** environ;

namespace {

std::string programPath;  // absolute, or "" when unknown

// The environment with LP_NUM_THREADS set as given, everything else kept.
std::vector<std::string> WorkerEnvironment(int rasterThreads) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // 15 is the length with the equals sign, so longer names that merely begin alike are kept.
        // The old entry has to go: with two of them, getenv would find the first.
        if (std::strncmp(*entry, "LP_NUM_THREADS=", 15) != 0) entries.emplace_back(*entry);
    }
    entries.push_back("LP_NUM_THREADS=" + std::to_string(rasterThreads));
    return entries;
}

int ParseDescriptor(const char* text, int* fd) {
    if (text == nullptr || *text == '\0') return 1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // 0 to 2 are the standard streams and never a worker's pipe. The end check refuses text such
    // as "7x", and errno, cleared above, shows overflow.
    if (errno != 0 || *end != '\0' || value < 3 || value > 65535) return 1;
    struct stat info = {};
    if (fstat(static_cast<int>(value), &info) != 0 || !S_ISFIFO(info.st_mode)) return 1;
    *fd = static_cast<int>(value);
    return 0;
}

}  // namespace

void NoteProgramPath(const char* argv0) {
    programPath.clear();
    char path[PATH_MAX];
    // readlink writes no terminator, hence the byte kept free for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0 && path[0] == '/') {
        path[length] = '\0';
        programPath = path;
        return;
    }
    // No /proc: the name the program was started by, before anything
    // changes the working folder. One without a slash was found on PATH by
    // whoever started it, and is not looked up again here.
    const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    for (const char* name : {started, argv0}) {
        if (name == nullptr || std::strchr(name, '/') == nullptr) continue;
        if (realpath(name, path) != nullptr) {
            programPath = path;
            return;
        }
    }
}

int WorkerProcessesAvailable() { return programPath.empty() ? 0 : 1; }

int StartWorkerProcess(WorkerProcess* worker, const std::vector<std::string>& captureArgs, int rasterThreads,
                       const std::vector<int>& inherited) {
    *worker = {0, -1, -1};
    int orders[2];
    int reports[2];
    // Close-on-exec keeps the parent's ends out of every child. A worker holding a copy of
    // orders[1] would never see its own orders end.
    if (pipe2(orders, O_CLOEXEC) != 0) return 1;
    if (pipe2(reports, O_CLOEXEC) != 0) {
        close(orders[0]);
        close(orders[1]);
        return 1;
    }
    std::vector<std::string> args = {"quenmar-intro", kWorkerOption, std::to_string(orders[0]),
                                     std::to_string(reports[1])};
    args.insert(args.end(), captureArgs.begin(), captureArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn;
    // envp depends on environment in the same way.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = WorkerEnvironment(rasterThreads);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor duplicated onto itself loses close-on-exec in the child only.
    posix_spawn_file_actions_adddup2(&actions, orders[0], orders[0]);
    posix_spawn_file_actions_adddup2(&actions, reports[1], reports[1]);
    for (const int fd : inherited) posix_spawn_file_actions_adddup2(&actions, fd, fd);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    InitChildSpawnAttributes(&attributes);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, programPath.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The worker has its own copies now. Were reports[1] left open here, the parent's read would
    // block instead of meeting end of file when the worker dies.
    close(orders[0]);
    close(reports[1]);
    if (spawned != 0) {
        close(orders[1]);
        close(reports[0]);
        // posix_spawn returns its error instead of setting errno. It is stored after the closes,
        // which could overwrite it.
        errno = spawned;
        return 1;
    }
    *worker = {child, orders[1], reports[0]};
    return 0;
}

// The worker's next ReadRecord then meets end of file. The -1 makes a second call harmless.
void EndWorkerOrders(WorkerProcess* worker) {
    if (worker->orders >= 0) close(worker->orders);
    worker->orders = -1;
}

// Only sends the signal; WaitForWorkerProcess must still follow to reap the child and close the
// pipes.
void KillWorkerProcess(const WorkerProcess& worker) {
    if (worker.child != 0) kill(worker.child, SIGKILL);
}

// Orders are closed before the wait, because a worker still reading them would never exit. Reports
// should have been read by then: a worker blocked on a full pipe would not exit either.
int WaitForWorkerProcess(WorkerProcess* worker) {
    EndWorkerOrders(worker);
    // On Linux a status of 1 means ended by a signal, so a waitpid that fails outright counts as a
    // failed worker.
    int status = 1;
    if (worker->child != 0) {
        while (waitpid(worker->child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (worker->reports >= 0) close(worker->reports);
    const int ended = worker->child != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    *worker = {0, -1, -1};
    return ended ? 0 : 1;
}

int AdoptWorkerPipes(const char* ordersText, const char* reportsText, int* orders, int* reports) {
    if (ParseDescriptor(ordersText, orders) != 0 || ParseDescriptor(reportsText, reports) != 0) return 1;
    // The spawn cleared close-on-exec to let the pipes through; it is set again so that the
    // worker's own children do not hold them open.
    fcntl(*orders, F_SETFD, FD_CLOEXEC);
    fcntl(*reports, F_SETFD, FD_CLOEXEC);
    return 0;
}

int ReadRecord(int fd, void* record, size_t bytes) {
    auto* to = static_cast<char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = read(fd, to + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        // End of file counts as failure both between records and in the middle of one, so a caller
        // cannot tell the two apart.
        if (got <= 0) return 1;
        done += static_cast<size_t>(got);
    }
    return 0;
}

// A pipe may take only part of a record, so the loop goes on from where the last write stopped.
int WriteRecord(int fd, const void* record, size_t bytes) {
    const auto* from = static_cast<const char*>(record);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t put = write(fd, from + done, bytes - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 1;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// The spawn duplicates each inherited descriptor onto itself, so its number is the same in the
// worker.
int InheritedSegmentFile(const WorkerProcess&, int fd) { return fd; }

int AdoptSegmentFile(int number) {
    // Each of the worker's encoders inherits its own segment's file only.
    fcntl(number, F_SETFD, FD_CLOEXEC);
    return number;
}

unsigned long ParentProcessId() { return static_cast<unsigned long>(getppid()); }

unsigned long OwnProcessId() { return static_cast<unsigned long>(getpid()); }
