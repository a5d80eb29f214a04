// Children tied to this program's life, POSIX: a signal at the program's
// death (SIGKILL, or one the child catches to end in its own way) through
// PR_SET_PDEATHSIG. It fires when the thread that forked the
// child ends, not its process, and the capture starts children from threads
// that end long before them; so every child is forked by one thread that
// never ends, which callers hand their start to and wait on. posix_spawn
// cannot set the signal: the child is made with vfork (the program's memory
// is not copied, only the forking thread waits) and does only
// async-signal-safe calls until its exec.
#include "platform/platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/child_tie.h"

extern char** environ;

namespace {

// One descriptor the child starts with: `to` becomes a copy of `from` (a
// copy onto itself keeps a close-on-exec descriptor open across the exec, in
// the child only), or, when `from` is negative, /dev/null opened with
// `nullFlags`. Applied in order; every other descriptor is as the program
// has it, so those not meant for the child must be close-on-exec.
struct ChildDescriptor {
    int to;
    int from;
    int nullFlags;
};

// The start as the vfork child reads it: nothing in it is made after the fork.
struct TiedChildStart {
    const char* program;
    char* const* argv;  // each ends with a null
    char* const* envp;
    const ChildDescriptor* descriptors;
    size_t descriptorCount;
    int deathSignal;  // never blocked in the child
};

struct StartRequest {
    const TiedChildStart* start;
    sigset_t mask;  // the caller's, which the child takes
    pid_t child;
    int error;
    int done;
};

// Plain pthread objects, which have no destructors: the spawner still waits
// on them while the program exits.
struct SpawnerState {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    StartRequest* pending;  // handed over, not yet done
    int running;            // the spawner thread exists (in this process)
    int forkHandlers;       // the fork handlers below are registered
};

SpawnerState spawner = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, nullptr, 0, 0};

bool IsStopSignal(int signal) {
    return signal == SIGPIPE || signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
}

// In the child, async-signal-safe.
int TieToParent(pid_t parent, int signal) {
#if defined(__linux__)
    if (prctl(PR_SET_PDEATHSIG, signal) != 0) return 1;
#else
    (void)signal;
#endif
    // The program died between the fork and the tie: nothing will fire.
    return getppid() != parent ? 1 : 0;
}

// The vfork child, on the spawner's stack, sharing the program's memory:
// `error` is how an exec that failed is told. Every signal is blocked here
// until the mask is set, so no handler of the program runs in the child.
[[noreturn]] void RunChild(const TiedChildStart& start, const sigset_t& mask, pid_t parent, volatile int* error) {
    if (TieToParent(parent, start.deathSignal) != 0) {
        *error = errno;
        _exit(127);
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) != 0) continue;
        const bool caught = action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
        if (!caught && !IsStopSignal(signal)) continue;  // ignored signals stay ignored across the exec
        action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    int failed = setpgid(0, 0) != 0;
    for (size_t d = 0; d < start.descriptorCount && !failed; ++d) {
        const ChildDescriptor& descriptor = start.descriptors[d];
        if (descriptor.from < 0) {
            const int fd = open("/dev/null", descriptor.nullFlags);
            failed = fd < 0;
            if (!failed && fd != descriptor.to) {
                failed = dup2(fd, descriptor.to) < 0;
                close(fd);
            }
        } else if (descriptor.from == descriptor.to) {
            const int flags = fcntl(descriptor.to, F_GETFD);
            failed = flags < 0 || fcntl(descriptor.to, F_SETFD, flags & ~FD_CLOEXEC) != 0;
        } else {
            failed = dup2(descriptor.from, descriptor.to) < 0;
        }
    }
    if (!failed) {
        sigset_t childMask = mask;
        sigdelset(&childMask, start.deathSignal);
        sigprocmask(SIG_SETMASK, &childMask, nullptr);
        execve(start.program, start.argv, start.envp);
    }
    *error = errno;
    _exit(127);
}

// On the spawner thread. (Where vfork is a plain fork, as under valgrind, an
// exec that failed shows as a child that exits with 127 instead.)
int Spawn(const TiedChildStart& start, const sigset_t& mask, pid_t* child) {
    const pid_t parent = getpid();
    volatile int error = 0;
#if defined(__linux__)
    const pid_t made = vfork();
#else
    const pid_t made = fork();
#endif
    if (made == 0) RunChild(start, mask, parent, &error);
    if (made < 0) return errno;
    if (error != 0) {
        while (waitpid(made, nullptr, 0) < 0 && errno == EINTR) {
        }
        return error;
    }
    *child = made;
    return 0;
}

void* RunSpawner(void*) {
    pthread_mutex_lock(&spawner.lock);
    for (;;) {
        while (spawner.pending == nullptr) pthread_cond_wait(&spawner.changed, &spawner.lock);
        StartRequest* request = spawner.pending;
        pthread_mutex_unlock(&spawner.lock);
        const int error = Spawn(*request->start, request->mask, &request->child);
        pthread_mutex_lock(&spawner.lock);
        request->error = error;
        request->done = 1;
        spawner.pending = nullptr;
        pthread_cond_broadcast(&spawner.changed);
    }
}

// A fork copies no thread but the caller's: the child of a fork starts its
// own spawner when it first needs one.
void LockBeforeFork() { pthread_mutex_lock(&spawner.lock); }
void UnlockAfterFork() { pthread_mutex_unlock(&spawner.lock); }
void ForgetSpawnerInChild() {
    pthread_mutex_init(&spawner.lock, nullptr);
    pthread_cond_init(&spawner.changed, nullptr);
    spawner.pending = nullptr;
    spawner.running = 0;
}

// Under the lock. 0, or the errno of pthread_create.
int StartSpawner() {
    if (spawner.running) return 0;
    if (!spawner.forkHandlers) {
        if (pthread_atfork(LockBeforeFork, UnlockAfterFork, ForgetSpawnerInChild) != 0) return ENOMEM;
        spawner.forkHandlers = 1;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Made with every signal blocked, it never takes one of the program's.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, RunSpawner, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    spawner.running = error == 0;
    return error;
}

// 0, or the errno of what failed, the exec's among them.
int StartOnSpawner(const TiedChildStart& start, pid_t* child) {
    StartRequest request = {&start, {}, 0, 0, 0};
    pthread_sigmask(SIG_SETMASK, nullptr, &request.mask);
    pthread_mutex_lock(&spawner.lock);
    int error = StartSpawner();
    if (error == 0) {
        while (spawner.pending != nullptr) pthread_cond_wait(&spawner.changed, &spawner.lock);
        spawner.pending = &request;
        pthread_cond_broadcast(&spawner.changed);
        while (!request.done) pthread_cond_wait(&spawner.changed, &spawner.lock);
        error = request.error;
    }
    pthread_mutex_unlock(&spawner.lock);
    if (error == 0) *child = request.child;
    return error;
}

// A stream: `stream` a descriptor of ours, kChildNullDevice or kChildSharesOurs.
void AddStream(std::vector<ChildDescriptor>* descriptors, int to, int stream, int nullFlags) {
    if (stream == kChildNullDevice) descriptors->push_back({to, -1, nullFlags});
    if (stream >= 0) descriptors->push_back({to, stream, 0});
}

}  // namespace

int TieForkedChild(pid_t parent, int signal) { return TieToParent(parent, signal); }

int StartTiedChild(const ChildStart& start, ChildHandle* child) {
    std::vector<char*> argv;
    for (const std::string& arg : *start.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (start.environment != nullptr) {
        for (const std::string& entry : *start.environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    // The child reaches what it opens by path through its own copy of the
    // descriptor, by the same number (/proc/self/fd/N).
    std::vector<ChildDescriptor> descriptors;
    AddStream(&descriptors, STDIN_FILENO, start.input, O_RDONLY);
    for (const int fd : start.inherited) descriptors.push_back({fd, fd, 0});
    for (const int fd : start.reachedByPath) descriptors.push_back({fd, fd, 0});
    AddStream(&descriptors, STDOUT_FILENO, start.output, O_WRONLY);
    AddStream(&descriptors, STDERR_FILENO, start.error, O_WRONLY);
    const int deathSignal = start.death == ChildDeath::kTold ? kProgramGoneSignal : SIGKILL;
    const TiedChildStart tied = {start.program, argv.data(), start.environment != nullptr ? envp.data() : environ,
                                 descriptors.data(), descriptors.size(), deathSignal};
    pid_t made = 0;
    const int error = StartOnSpawner(tied, &made);
    if (error == 0) *child = made;
    return error;
}

int WaitForChild(ChildHandle child) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(child), &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillChild(ChildHandle child) {
    if (child != 0) kill(static_cast<pid_t>(child), SIGKILL);
}
