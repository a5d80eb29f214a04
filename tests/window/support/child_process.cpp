/*
 * Spawns programs with posix_spawnp, their output going to two temporary files, and waits for them
 * by polling. The pid field is the state the functions share: above zero there is a child still to
 * reap, and -1 means that it never started or has been reaped. StartChild sets it, WaitForChild
 * collects the status and resets it, and the destructor kills and reaps whatever is left before it
 * removes the files. Output can therefore be read after the wait, but only while the ChildProcess
 * lives.
 */
#include "window/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace {

int counter = 0;

// The name keeps its '=', so replacing PATH= leaves PATHEXT= alone. An entry first drops the
// variable of that name, then goes in if a value follows: DISPLAY=:5 replaces, DISPLAY= only
// removes, and of A=1 and A=2 the later one wins.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) merged.emplace_back(*e);
    for (const std::string& entry : extra) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(merged, [&](const std::string& existing) { return existing.rfind(name, 0) == 0; });
        if (entry.size() > name.size()) merged.push_back(entry);
    }
    return merged;
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      stdoutPath(std::move(other.stdoutPath)),
      stderrPath(std::move(other.stderrPath)) {
    // Moved-from strings have unspecified contents; cleared, they keep the destructor of `other`
    // from deleting files that now belong here.
    other.stdoutPath.clear();
    other.stderrPath.clear();
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // The old child goes with `other`, whose destructor cleans it up.
    std::swap(pid, other.pid);
    std::swap(stdoutPath, other.stdoutPath);
    std::swap(stderrPath, other.stderrPath);
    return *this;
}

ChildProcess::~ChildProcess() {
    // A pid of -1 passed to kill would signal every process this user may signal. The wait after
    // SIGKILL reaps the child, so no zombie stays.
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (!stdoutPath.empty()) std::remove(stdoutPath.c_str());
    if (!stderrPath.empty()) std::remove(stderrPath.c_str());
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenmar-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy. On failure
    // path_ stays empty.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ChildProcess StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
    ChildProcess child;
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("quenmar-child-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                                 .string();
    child.stdoutPath = base + ".out";
    child.stderrPath = base + ".err";

    std::vector<std::string> environment = MergedEnvironment(extraEnvironment);
    std::vector<char*> envp;
    // These pointers reach into the strings of `environment`, as those below do into `args`, so
    // neither vector may change until posix_spawnp has returned.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, child.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, child.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored here would stay ignored across exec, and the blocked mask is inherited too;
    // without both resets SIGTERM might never end the child.
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (posix_spawnp(&child.pid, argp[0], &actions, &attributes, argp.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

int WaitForChild(ChildProcess& child, double seconds) {
    if (child.pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            // Once reaped, the pid may be given to another process, so it is forgotten at once.
            child.pid = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // Death by a signal is reported as shells do it: SIGTERM, 15, gives 143.
            return 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ChildRunning(const ChildProcess& child) {
    if (child.pid <= 0) return false;
    siginfo_t info = {};
    // WNOWAIT leaves an ended child unreaped, so WaitForChild can still fetch its status.
    return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

double ChildCpuSeconds(const ChildProcess& child) {
    std::ifstream stat("/proc/" + std::to_string(child.pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name in field 2 may itself hold spaces or brackets, so counting starts after the
    // last ')'; two characters on is field 3. 150 and 50 ticks at 100 a second give 2.0.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
               double seconds) {
    ChildProcess child = StartChild(argv, extraEnvironment);
    return WaitForChild(child, seconds);
}
