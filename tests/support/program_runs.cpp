// The intro's binary run by the capture tests, on the shared child-process
// support (support/child_process.h).
#include <filesystem>

#include "support/capture_files.h"

namespace {

std::string InScratch(const TempDir& scratch, const char* name) {
    return (std::filesystem::path(scratch.path) / name).string();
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
    return SpawnChild(full, "", errorPath, changes);
}

int WaitIntro(pid_t child) { return WaitIntroWithin(child, -1); }

int WaitIntroWithin(pid_t child, int seconds) {
    if (child <= 0) return -1;
    const ChildEnd end = WaitChild(child, seconds);
    if (end.timedOut) return -2;
    return end.exited ? end.exitCode : -1;
}

ProgramRun RunIntroWithin(const std::vector<std::string>& args, int seconds, const EnvChanges& env) {
    TempDir scratch;
    const std::string errorPath = InScratch(scratch, "stderr");
    ProgramRun run = {WaitIntroWithin(StartIntro(args, errorPath, env), seconds), ""};
    run.errorText = ReadFileBytes(errorPath);
    return run;
}

std::string RunAndRead(const std::vector<std::string>& args, int* exitCode) {
    TempDir scratch;
    const std::string outPath = InScratch(scratch, "stdout");
    const int code = WaitIntro(SpawnChild(args, outPath, ""));
    if (exitCode != nullptr) *exitCode = code;
    return ReadFileBytes(outPath);
}
