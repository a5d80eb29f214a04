// The real program with SDL's disk audio driver: what it writes is what a
// sound card would have played, and SIGTERM closes it like the close box.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kBytesPerSecond = 44100.0 * 4.0;  // stereo, 16-bit

// Waits up to `seconds` for the child; -1 when it is still running.
int WaitForExit(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace

TEST(MusicProgramTest, TheRunningShowIsHeardAndClosesOnSigterm) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("quenmar-program-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "out.raw").string();

    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        // Under AddressSanitizer the offscreen driver's EGL keeps allocations
        // that LeakSanitizer cannot name (its library is gone by exit), which
        // would turn the exit status into a leak report. The player's own
        // memory is checked in-process by the music tests.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
        }
        execl(QUENMAR_BINARY, QUENMAR_BINARY, "--windowed", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(pid, SIGTERM);
    int code = WaitForExit(pid, 30.0);
    if (code == -1) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 5.0);
    }
    const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(code, 0);

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);

    // The device ran from start-up to the close: a second at least, never
    // more than a sound card could have played in that time.
    EXPECT_EQ(bytes.size() % 4, 0u);
    EXPECT_GE(static_cast<double>(bytes.size()), 1.0 * kBytesPerSecond);
    EXPECT_LE(static_cast<double>(bytes.size()), (ran + 0.5) * kBytesPerSecond);

    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    size_t loud = 0;
    for (const int16_t s : pcm) loud += (s > 1000 || s < -1000) ? 1 : 0;
    // Half a second of stereo samples with some swing in them.
    EXPECT_GT(loud, 44100u) << "the program wrote silence";
}
