// The system's part of running a child on POSIX: posix_spawn with chosen
// streams and environment, waitpid, mkdtemp and /proc.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/child_process.h"

extern char** environ;

namespace {

// Works on a copy, leaving this process's own environment alone. Changes apply in order, so the
// last one for a name wins.
std::vector<std::string> ChangedEnvironment(const EnvChanges& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        // The '=' is part of the match, so changing PATH leaves PATHEXT alone. Without an '=' in
        // the change, substr takes the whole text as the name.
        const std::string prefix = change.substr(0, equals) + "=";
        std::erase_if(env, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
        if (equals != std::string::npos && equals + 1 < change.size()) env.push_back(change);
    }
    return env;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// the spawn is done. The closing null marks the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

ChildEnd EndOf(int status) {
    ChildEnd end;
    end.exited = WIFEXITED(status);
    if (end.exited) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenmar-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) path = name.data();
}

TempDir::~TempDir() {
    if (path.empty()) return;
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

pid_t SpawnChild(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errorPath,
                 const EnvChanges& env) {
    std::vector<std::string> environment = ChangedEnvironment(env);
    std::vector<std::string> args = argv;
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.empty() ? "/dev/null" : errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A runner that ignores or blocks these would hand that on to the child,
    // which then could not be stopped the way a viewer stops it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the signal set and mask above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    // posix_spawnp returns an error number rather than -1, and the id is not specified after a
    // failure, so it is set back to -1.
    if (posix_spawnp(&child, argp[0], &actions, &attributes, argp.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

ChildEnd WaitChild(pid_t child, double seconds) {
    // To waitpid, 0 and negative ids mean groups of children or any child, so a failed start must
    // not get that far.
    if (child <= 0) return {};
    int status = 0;
    if (seconds < 0) {
        // A signal handled by this process can interrupt the wait, which is then simply repeated.
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) return {};
        }
        return EndOf(status);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Polled before the limit is checked, so even with a limit of 0 a child that has already
        // ended reports its real result.
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return EndOf(status);
        if (ended < 0 && errno != EINTR) return {};
        if (std::chrono::steady_clock::now() > giveUp) {
            // EndChild also collects the child, and its status is dropped: a timeout leaves exited
            // false and exitCode -1.
            EndChild(child);
            ChildEnd end;
            end.timedOut = true;
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildStillRunning(pid_t child) {
    siginfo_t info = {};
    // WNOWAIT leaves an ended child uncollected, so a later WaitChild still gets its status. With
    // WNOHANG, si_pid stays 0 while there is nothing to report.
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Call this only for a child not yet waited for, since until then its id cannot be reused. If it
// has already ended, the kill does nothing and the wait just collects it.
void EndChild(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

double ChildCpuSeconds(const ChildProcess& child) {
    std::ifstream stat("/proc/" + std::to_string(child.pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself contain spaces or ')', so fields are
    // counted from the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Skipping the parenthesis and the space after it makes the first field read number 3, hence
    // the start of the count.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);  // utime, stime
    }
    // Clock ticks become seconds: 250 ticks at 100 a second are 2.5.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}
