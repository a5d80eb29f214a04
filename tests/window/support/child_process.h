// Starting the real program (or any tool) as a child process, with its output
// in files, and waiting for it with a time limit.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Kills a child that is still running and removes its output files when it
// goes out of scope, so a failing test leaves nothing behind.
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

// Starts argv[0] (found on PATH when it has no slash) with the environment of
// this process plus `extraEnvironment` ("NAME=value"; "NAME=" with nothing after
// the '=' removes NAME).
ChildProcess StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});

// The exit status, or -1 when it did not end within `seconds` (it is then killed).
int WaitForChild(ChildProcess& child, double seconds);

// True while the child has not ended.
bool ChildRunning(const ChildProcess& child);

// User plus system CPU seconds the child has used so far (from /proc).
double ChildCpuSeconds(const ChildProcess& child);

std::string ReadWholeFile(const std::string& path);

// A fresh directory under the temp dir, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs a command to its end and returns its exit status (-1 when it could not start).
int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {},
               double seconds = 30);
