// A tied child lives as long as the program that started it, not as long as
// the thread, and ends with the program however it ends; it starts with the
// signals, process group and descriptors it is given.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "support/capture_files.h"
#include "support/process_tree.h"

namespace {

// `sleep 60` started from a thread that has ended, and gone from the
// process, when this returns; 0 when it did not start. The thread keeps the
// stop signals (and the news of a death) from itself, as the capture's sound
// thread does.
pid_t StartSleepFromPassingThread(ChildDeath death) {
    pid_t child = 0;
    pid_t starterThread = 0;
    std::thread starter([&] {
        starterThread = static_cast<pid_t>(syscall(SYS_gettid));
        KeepStopRequestsFromThisThread();
        const std::vector<std::string> args = {"sleep", "60"};
        const ChildStart start = {"/bin/sleep", &args, nullptr, kChildNullDevice, kChildSharesOurs, kChildSharesOurs,
                                  {}, {}, death, 0};
        ChildHandle started = 0;
        child = StartTiedChild(start, &started) == 0 ? static_cast<pid_t>(started) : 0;
    });
    starter.join();
    // The join may return before the kernel is done with the thread; a tie
    // to the thread would fire then.
    const std::string task = "/proc/self/task/" + std::to_string(starterThread);
    for (int tries = 0; tries < 1000 && access(task.c_str(), F_OK) == 0; ++tries) usleep(10000);
    usleep(200000);  // and a SIGKILL sent then would have been taken by now
    return child;
}

// The same process, or {0} when `parent` has no such child.
ProcessEntry ChildOf(pid_t parent, pid_t pid) {
    for (const ProcessEntry& entry : DescendantsOf(parent)) {
        if (entry.pid == pid) return entry;
    }
    return {0, 0, ""};
}

// How the program that started the child ends (a signal, or 0 for exit(0)),
// and what the child then gets.
struct ProgramEnd {
    int signal;
    ChildDeath death;
    const char* name;
};

TEST(TiedChild, OutlivesTheThreadThatStartedItAndEndsWithItsProgram) {
    const ProgramEnd ends[] = {{SIGKILL, ChildDeath::kKilled, "SIGKILL"},
                               {SIGHUP, ChildDeath::kKilled, "SIGHUP"},
                               {0, ChildDeath::kKilled, "exit"},
                               {SIGKILL, ChildDeath::kTold, "SIGKILL, the child told, its signal blocked where it started"}};
    for (const ProgramEnd& end : ends) {
        SCOPED_TRACE(end.name);
        int report[2];
        int commands[2];
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(commands, O_CLOEXEC), 0);
        std::fflush(stdout);  // or the program's exit writes our lines again
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            close(report[0]);
            close(commands[1]);
            const pid_t child = StartSleepFromPassingThread(end.death);
            if (write(report[1], &child, sizeof child) != sizeof child) _exit(1);
            char byte = 0;
            while (read(commands[0], &byte, 1) < 0 && errno == EINTR) {
            }
            std::exit(0);  // the program's own end, static destructors and all
        }
        close(report[1]);
        close(commands[0]);
        pid_t child = 0;
        const bool reported = read(report[0], &child, sizeof child) == sizeof child;
        close(report[0]);
        const ProcessEntry sleeper = reported && child > 0 ? ChildOf(program, child) : ProcessEntry{0, 0, ""};
        EXPECT_NE(sleeper.pid, 0) << "the child runs after the thread that started it ended";

        const auto ended = std::chrono::steady_clock::now();
        if (end.signal != 0) kill(program, end.signal);
        close(commands[1]);
        int status = 0;
        waitpid(program, &status, 0);
        // The tie fires as the program dies; beyond the 2 s it is allowed, a
        // second for this poll on a loaded two-core machine.
        const auto deadline = ended + std::chrono::seconds(3);
        while (sleeper.pid != 0 && IsStillRunning(sleeper) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - ended).count();
        const bool running = sleeper.pid != 0 && IsStillRunning(sleeper);
        if (!running) std::printf("%s: the child ended %.3f s after its program was told to\n", end.name, seconds);
        EXPECT_FALSE(running) << "the child ended with its program";
        if (running) kill(sleeper.pid, SIGKILL);
    }
}

void NoteSignal(int) {}

// The mask of one "Sig...:" line of /proc/PID/status.
unsigned long long StatusMask(const std::string& status, const std::string& name) {
    const size_t at = status.find("\n" + name + ":\t");
    if (at == std::string::npos) return 0;
    return std::stoull(status.substr(at + name.size() + 3, 16), nullptr, 16);
}

unsigned long long Bit(int signal) { return 1ull << (signal - 1); }

TEST(TiedChild, StartsWithDefaultStopSignalsAGroupOfItsOwnAndTheDescriptorsGiven) {
    TempDir tmp;
    const std::string filePath = tmp.path + "/inherited";
    {
        FILE* file = std::fopen(filePath.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("the inherited file\n", file);
        std::fclose(file);
    }
    const int inherited = open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(inherited, 0);
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);

    // As the capture has them: SIGPIPE ignored, SIGINT caught; and one signal
    // ignored and one blocked that the child keeps so.
    struct sigaction caught = {};
    caught.sa_handler = NoteSignal;
    sigemptyset(&caught.sa_mask);
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    struct sigaction oldPipe, oldInt, oldUsr1;
    sigaction(SIGPIPE, &ignored, &oldPipe);
    sigaction(SIGINT, &caught, &oldInt);
    sigaction(SIGUSR1, &ignored, &oldUsr1);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);

    const std::string fdPath = "/proc/self/fd/" + std::to_string(inherited);
    const std::vector<std::string> args = {"cat", "/proc/self/status", "/proc/self/stat", fdPath};
    const ChildStart start = {"/bin/cat", &args, nullptr, kChildNullDevice, output[1], kChildSharesOurs, {inherited},
                              {}, ChildDeath::kKilled, 0};
    ChildHandle started = 0;
    const int error = StartTiedChild(start, &started);
    const auto child = static_cast<pid_t>(started);

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGUSR1, &oldUsr1, nullptr);
    close(output[1]);
    close(inherited);
    ASSERT_EQ(error, 0);

    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    close(output[0]);
    int exitStatus = 0;
    ASSERT_EQ(waitpid(child, &exitStatus, 0), child);
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0) << text;

    EXPECT_EQ(StatusMask(text, "SigIgn") & (Bit(SIGPIPE) | Bit(SIGINT) | Bit(SIGUSR1)), Bit(SIGUSR1)) << text;
    EXPECT_EQ(StatusMask(text, "SigBlk") & (Bit(SIGUSR2) | Bit(SIGPIPE)), Bit(SIGUSR2)) << text;
    // /proc/self/stat: pid (comm) state ppid pgrp ...
    const size_t close = text.find(") ", text.find(std::to_string(child) + " (cat)"));
    ASSERT_NE(close, std::string::npos) << text;
    std::istringstream fields(text.substr(close + 2));
    char state = 0;
    long parent = 0;
    long group = 0;
    fields >> state >> parent >> group;
    EXPECT_EQ(parent, getpid());
    EXPECT_EQ(group, child) << "a process group of its own";
    EXPECT_NE(text.find("the inherited file\n"), std::string::npos) << text;
}

TEST(TiedChild, AProgramThatCannotRunIsTheStartsError) {
    const std::vector<std::string> args = {"absent"};
    const ChildStart start = {"/nonexistent/absent", &args, nullptr, kChildNullDevice, kChildSharesOurs,
                              kChildSharesOurs, {}, {}, ChildDeath::kKilled, 0};
    ChildHandle child = 0;
    EXPECT_EQ(StartTiedChild(start, &child), ENOENT);
    EXPECT_EQ(child, 0);
}

}  // namespace
