#include "support/capture_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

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

ProgramRun RunIntro(const std::vector<std::string>& args, const EnvChanges& env) {
    TempDir scratch;
    const std::string errorPath = scratch.path + "/stderr";
    ProgramRun run = {};
    run.exitCode = WaitIntro(StartIntro(args, errorPath, env));
    run.errorText = ReadWhole(errorPath);
    return run;
}

ProgramRun RunIntroWithin(const std::vector<std::string>& args, int seconds, const EnvChanges& env) {
    TempDir scratch;
    const std::string errorPath = scratch.path + "/stderr";
    const pid_t child = StartIntro(args, errorPath, env);
    ProgramRun run = {-1, ""};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t ended = child > 0 ? waitpid(child, &status, WNOHANG) : -1;
        if (ended == child) {
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (ended < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.exitCode = -2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.errorText = ReadWhole(errorPath);
    return run;
}

std::string RunAndRead(const std::vector<std::string>& args, int* exitCode) {
    TempDir scratch;
    const std::string outPath = scratch.path + "/stdout";
    const int code = WaitIntro(Spawn(args, outPath, "/dev/null", {}, true));
    if (exitCode != nullptr) *exitCode = code;
    return ReadWhole(outPath);
}

bool ReadPng(const std::string& path, PngImage* image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->colourType = png_get_color_type(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image->rgb.assign(rowBytes * static_cast<size_t>(image->height), 0);
    rows.resize(static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) rows[static_cast<size_t>(y)] = image->rgb.data() + rowBytes * static_cast<size_t>(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

WavInfo ReadWavInfo(const std::string& path) {
    WavInfo info;
    const std::string bytes = ReadWhole(path);
    info.fileBytes = bytes.size();
    if (bytes.size() < 44) return info;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    info.riffSize = Le32(p + 4);
    info.format = Le16(p + 20);
    info.channels = Le16(p + 22);
    info.sampleRate = Le32(p + 24);
    info.bitsPerSample = Le16(p + 34);
    info.dataBytes = Le32(p + 40);
    info.wellFormed = std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVEfmt ", 8) == 0 && Le32(p + 16) == 16 &&
                      std::memcmp(p + 36, "data", 4) == 0;
    return info;
}

std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool FilesEqual(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return ReadWhole(a) == ReadWhole(b);
}

std::string FramePathIn(const std::string& dir, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", index);
    return dir + name;
}
