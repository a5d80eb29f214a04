// The music starts with the show: the show's moments are placed on the
// module's bars, so its first sound must come with the first frame, not while
// the display opens and not some buffers later. The real program runs on SDL's
// offscreen video and dummy audio drivers with a probe preloaded
// (window/preload/music_onset_probe.cpp) that notes when the first frame
// begins and, for each call of the audio callback, when it began and whether
// it carried sound. The callback and the hand-over of the module take the
// same device lock, so the verdicts are about order, not about speed: every
// callback that begins after the first frame has begun carries the music, and
// at most the one callback that may fall between the hand-over and the frame
// carries it before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Onsets {
    long long frameNs = 0;
    struct Callback {
        long long startNs;
        int sounding;
    };
    std::vector<Callback> callbacks;
};

Onsets ReadOnsets(const std::string& path) {
    Onsets onsets;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "frame") words >> onsets.frameNs;
        Onsets::Callback callback = {0, 0};
        if (kind == "callback" && words >> callback.startNs >> callback.sounding) onsets.callbacks.push_back(callback);
    }
    return onsets;
}

int WaitForExit(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Runs the program until the probe has written its file; the file's contents.
Onsets RunProgramWithProbe(const std::vector<std::string>& arguments) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quenmar-music-onset-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "onsets").string();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LD_PRELOAD", QUENMAR_MUSIC_ONSET_PROBE, 1);
        setenv("QUENMAR_MUSIC_ONSET_FILE", file.c_str(), 1);
        // The probe is preloaded ahead of the sanitizer's runtime; leaks are
        // the in-process tests' to find.
        setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
        std::vector<char*> argv = {const_cast<char*>(QUENMAR_BINARY)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(QUENMAR_BINARY, argv.data());
        _exit(127);
    }
    Onsets onsets;
    if (pid < 0) return onsets;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;  // ended before the probe wrote
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    onsets = ReadOnsets(file);
    kill(pid, SIGTERM);
    if (WaitForExit(pid, 30.0) == -1) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 5.0);
    }
    std::filesystem::remove_all(dir);
    return onsets;
}

TEST(MusicOnsetTest, TheMusicStartsWithTheFirstFrame) {
    const Onsets onsets = RunProgramWithProbe({"--windowed"});
    ASSERT_NE(onsets.frameNs, 0) << "no first frame, or no audio callback after it";
    int soundingBefore = 0, silentAfter = 0, soundingAfter = 0;
    long long firstSoundNs = 0;
    for (const Onsets::Callback& callback : onsets.callbacks) {
        const bool after = callback.startNs > onsets.frameNs;
        if (callback.sounding != 0 && firstSoundNs == 0) firstSoundNs = callback.startNs;
        if (callback.sounding != 0) (after ? soundingAfter : soundingBefore) += 1;
        if (callback.sounding == 0 && after) ++silentAfter;
    }
    ASSERT_GT(soundingAfter, 0) << "the show plays in silence";
    EXPECT_EQ(silentAfter, 0) << "the music started after the first frame";
    EXPECT_LE(soundingBefore, 1) << "the music started before the show";
    std::printf("first sound %+.1f ms from the first frame's start; %zu callbacks seen\n",
                static_cast<double>(firstSoundNs - onsets.frameNs) / 1e6, onsets.callbacks.size());
}

}  // namespace
