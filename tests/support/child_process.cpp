/*
 * Keeps a child process and its two output files together in one movable record, on top of the
 * system calls that spawn, wait and kill. StartChild fills the record, WaitForChild takes the
 * process out of it, and the destructor clears up whatever is still there.
 */
#include "support/child_process.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// The children's output files are named after this process and a count:
// no other process makes the same names.
struct ChildFilesState {
    int started;
};

ChildFilesState files = {};

int ThisProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

}  // namespace

// The source is left with no process and no paths, so its destructor neither kills the child nor
// removes files that now belong here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      stdoutPath(std::exchange(other.stdoutPath, {})),
      stderrPath(std::exchange(other.stderrPath, {})) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // The old child goes with `other`, whose destructor cleans it up.
    std::swap(pid, other.pid);
    std::swap(stdoutPath, other.stdoutPath);
    std::swap(stderrPath, other.stderrPath);
    return *this;
}

ChildProcess::~ChildProcess() {
    // The child is ended before its files are removed, so it is no longer writing to them.
    if (pid > 0) EndChild(pid);
    if (!stdoutPath.empty()) std::remove(stdoutPath.c_str());
    if (!stderrPath.empty()) std::remove(stderrPath.c_str());
}

ChildProcess StartChild(const std::vector<std::string>& argv, const EnvChanges& env) {
    ChildProcess child;
    // The third child of process 4321 gets quenmar-child-4321-2.out and .err.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() /
        ("quenmar-child-" + std::to_string(ThisProcessId()) + "-" + std::to_string(files.started++));
    child.stdoutPath = base.string() + ".out";
    child.stderrPath = base.string() + ".err";
    child.pid = SpawnChild(argv, child.stdoutPath, child.stderrPath, env);
    return child;
}

int WaitForChild(ChildProcess& child, double seconds) {
    if (child.pid <= 0) return -1;
    // The id is given up before waiting: once the child is collected the system may reuse it, and
    // the destructor must not kill a stranger. A second wait therefore returns -1.
    const ChildEnd end = WaitChild(std::exchange(child.pid, -1), seconds);
    if (end.timedOut) return -1;
    // A child ended by signal 9 gives 137, as a shell would report it.
    return end.exited ? end.exitCode : 128 + end.signal;
}

bool ChildRunning(const ChildProcess& child) { return child.pid > 0 && ChildStillRunning(child.pid); }

int RunCommand(const std::vector<std::string>& argv, const EnvChanges& env, double seconds) {
    const pid_t pid = SpawnChild(argv, "", "", env);
    if (pid <= 0) return -1;
    const ChildEnd end = WaitChild(pid, seconds);
    if (end.timedOut) return -1;
    return end.exited ? end.exitCode : 128 + end.signal;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
