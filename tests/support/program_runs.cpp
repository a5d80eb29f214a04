// The capture tests' programs and folders on POSIX: posix_spawn with chosen
// streams and environment, waitpid, and mkdtemp (program_runs_win32.cpp is the
// Windows form).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/capture_files.h"

extern char** environ;

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenmar-capture-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) path = name.data();
}

TempDir::~TempDir() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

namespace {

std::vector<std::string> ChangedEnvironment(const EnvChanges& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        const std::string name = change.substr(0, equals);
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; }),
                  env.end());
        if (equals != std::string::npos) env.push_back(change);
    }
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(std::vector<std::string> args, const std::string& outPath, const std::string& errorPath,
            const EnvChanges& changes, bool searchPath) {
    std::vector<std::string> env = ChangedEnvironment(changes);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int result = searchPath ? posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data())
                                  : posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? child : -1;
}

}  // namespace

pid_t StartIntro(const std::vector<std::string>& args, const std::string& errorPath, const EnvChanges& env) {
    std::vector<std::string> full = {QUENMAR_BINARY};
    full.insert(full.end(), args.begin(), args.end());
    // In a sanitizer build the GL driver, unloaded at exit, leaves allocations
    // that LeakSanitizer cannot name; the capture's own memory is checked by the
    // in-process tests, so the program only stops on memory errors.
    EnvChanges changes = {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    changes.insert(changes.end(), env.begin(), env.end());
    return Spawn(full, "/dev/null", errorPath, changes, false);
}

int WaitIntro(pid_t child) {
    if (child <= 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int WaitIntroWithin(pid_t child, int seconds) {
    if (child <= 0) return -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ProgramRun RunIntroWithin(const std::vector<std::string>& args, int seconds, const EnvChanges& env) {
    TempDir scratch;
    const std::string errorPath = scratch.path + "/stderr";
    ProgramRun run = {WaitIntroWithin(StartIntro(args, errorPath, env), seconds), ""};
    run.errorText = ReadFileBytes(errorPath);
    return run;
}

std::string RunAndRead(const std::vector<std::string>& args, int* exitCode) {
    TempDir scratch;
    const std::string outPath = scratch.path + "/stdout";
    const int code = WaitIntro(Spawn(args, outPath, "/dev/null", {}, true));
    if (exitCode != nullptr) *exitCode = code;
    return ReadFileBytes(outPath);
}
