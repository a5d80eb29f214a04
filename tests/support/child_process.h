// Running a program as a child of a test or a benchmark: started with chosen
// streams and environment, waited for with a time limit, killed when the test
// leaves it behind. child_spawn.cpp is the POSIX form of the system's part,
// child_spawn_win32.cpp the Windows one; the rest is portable.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Changes to this process's environment for a child: "NAME=value" sets NAME;
// "NAME" alone, or "NAME=" with nothing after the '=', removes it.
using EnvChanges = std::vector<std::string>;

// A fresh folder under the system's temporary folder, removed with all its
// contents when the record goes; `path` is empty when none could be made.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// How a waited-for child ended.
struct ChildEnd {
    bool timedOut = false;  // still running at the limit: it was killed
    bool exited = false;    // it exited by itself, with exitCode
    int exitCode = -1;
    int signal = 0;         // the signal that ended it (POSIX), else 0
};

// The system's part. Starts argv[0] (looked up on PATH when it names no
// folder) with standard input from the null device and standard output and
// error to the files named ("" discards them), the signals a test runner may
// have set aside back at their defaults. The child's id, or -1.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errorPath,
                 const EnvChanges& env = {});
// Waits for a spawned child, for ever when `seconds` < 0; one still running
// at the limit is killed. Either way the child is gone afterwards.
ChildEnd WaitChild(pid_t child, double seconds);
// True while the spawned child has not ended.
bool ChildStillRunning(pid_t child);
// Kills the spawned child, if it still runs, and waits for it to go.
void EndChild(pid_t child);

// A child with its output in files of its own; killed if still running and its
// files removed when the record goes, so a failing test leaves nothing behind.
struct ChildProcess {
    pid_t pid = -1;
    std::string stdoutPath;
    std::string stderrPath;

    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();
};

ChildProcess StartChild(const std::vector<std::string>& argv, const EnvChanges& env = {});
// The exit status, 128 + the signal for a child a signal ended, or -1 when it
// did not end within `seconds` (it is then killed).
int WaitForChild(ChildProcess& child, double seconds);
bool ChildRunning(const ChildProcess& child);
// User plus system processor seconds the child has used so far (Linux: read
// from /proc; there is no Windows form).
double ChildCpuSeconds(const ChildProcess& child);

// Runs a command to its end, its output discarded; its exit status as
// WaitForChild gives it (-1 when it could not start or did not end in time).
int RunCommand(const std::vector<std::string>& argv, const EnvChanges& env = {}, double seconds = 30);

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
