#include "capture/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capture/yuv_frame.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The descriptor as ffmpeg sees it after inheriting it. "file:" keeps ffmpeg
// from reading the name as anything but a plain file; .mp4 needs a file it
// can seek in, which a pipe is not.
std::string DescriptorUrl(int fd) { return "file:/proc/self/fd/" + std::to_string(fd); }

// The sound's codec and the container, the same for a capture and for a copy
// with its sound replaced. Bit-exact flags keep the container's identifiers
// and the encoders' version strings out of the file, so that two .mkv
// captures with the same options are the same bytes. (.mp4 already is, and
// keeps the bytes it had.)
std::vector<std::string> SoundAndContainerArguments(VideoContainer container) {
    if (container == VideoContainer::kMatroska) {
        return {"-c:a", "flac", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
                "-f", "matroska"};
    }
    return {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"};
}

std::vector<std::string> FfmpegArguments(const VideoSettings& settings) {
    const std::string rate = std::to_string(settings.rate.numerator) + "/" + std::to_string(settings.rate.denominator);
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    const bool h264 = settings.container != VideoContainer::kMatroska;
    std::vector<std::string> args = {
        settings.ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", h264 ? "yuv420p" : "bgr0", "-video_size", size, "-framerate", rate,
        "-i", "pipe:0", "-i", DescriptorUrl(settings.wavFd),
        "-map", "0:v:0", "-map", "1:a:0",
    };
    // The encoders' threads are ours to fix, not the machine's: x264's output
    // depends on how many it has, so with a fixed count two captures are the
    // same bytes on any machine. FFV1's slices are fixed, so its threads only
    // share them out.
    const std::string threads = std::to_string(kVideoEncoderThreads);
    if (!h264) {
        // Intra-only FFV1 with per-slice checksums: every frame exact and on its own.
        args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "24", "-slicecrc", "1",
                                 "-threads", threads, "-pix_fmt", "bgr0"});
    } else {
        // The frames come converted by the matrix named here (yuv_frame.h).
        const char* colour = MatrixForHeight(settings.height) == YuvMatrix::kBt709 ? "bt709" : "smpte170m";
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-threads", threads,
                                 "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", colour,
                                 "-color_primaries", colour, "-color_trc", colour});
    }
    const std::vector<std::string> tail = SoundAndContainerArguments(settings.container);
    args.insert(args.end(), tail.begin(), tail.end());
    // Equal lengths when the capture runs to its end; when it is stopped early
    // ffmpeg cuts the sound only at its own packets (ReplaceVideoSound mends that).
    args.insert(args.end(), {"-shortest", DescriptorUrl(settings.outputFd)});
    return args;
}

// ffmpeg with these arguments, its standard input from `inputFd` and the
// descriptors in `inherited` kept open for it; 0 when it could not start.
pid_t SpawnFfmpeg(const std::vector<std::string>& args, int inputFd, const std::vector<int>& inherited) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // A descriptor duplicated onto itself loses close-on-exec in the child only.
    for (const int fd : inherited) posix_spawn_file_actions_adddup2(&actions, fd, fd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The capture ignores SIGPIPE and catches SIGINT/SIGTERM/SIGHUP; ffmpeg starts with
    // the defaults, in a process group of its own.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, args[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? child : 0;
}

int WaitForChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

std::string FindFfmpeg() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    std::string dirs = path;
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/ffmpeg";
        if (IsExecutableFile(candidate)) return candidate;
        begin = end + 1;
    }
    return "";
}

int StartVideoEncoder(VideoEncoder* encoder, const VideoSettings* settings) {
    if (encoder == nullptr || settings == nullptr) return 1;
    *encoder = {0, -1};
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;
    // A pipe that holds a whole frame or more: fewer wake-ups on both sides.
    fcntl(pipeFds[1], F_SETPIPE_SZ, 1 << 20);
    const pid_t child = SpawnFfmpeg(FfmpegArguments(*settings), pipeFds[0], {settings->outputFd, settings->wavFd});
    close(pipeFds[0]);
    if (child == 0) {
        close(pipeFds[1]);
        return 1;
    }
    encoder->child = child;
    encoder->frameFd = pipeFds[1];
    return 0;
}

int ReplaceVideoSound(const char* ffmpeg, VideoContainer container, int videoFd, int wavFd, int outputFd) {
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-i", DescriptorUrl(videoFd), "-i", DescriptorUrl(wavFd),
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
    };
    const std::vector<std::string> tail = SoundAndContainerArguments(container);
    args.insert(args.end(), tail.begin(), tail.end());
    args.push_back(DescriptorUrl(outputFd));
    const pid_t child = SpawnFfmpeg(args, -1, {videoFd, wavFd, outputFd});
    return child == 0 ? 1 : WaitForChild(child);
}

int WriteVideoFrame(VideoEncoder* encoder, const uint8_t* pixels, size_t bytes) {
    if (encoder == nullptr || encoder->frameFd < 0) return 1;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t written = write(encoder->frameFd, pixels + done, bytes - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

int FinishVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr || encoder->child == 0) return 1;
    if (encoder->frameFd >= 0) close(encoder->frameFd);
    encoder->frameFd = -1;
    const int result = WaitForChild(encoder->child);
    encoder->child = 0;
    return result;
}

void AbortVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr || encoder->child == 0) return;
    if (encoder->frameFd >= 0) close(encoder->frameFd);
    encoder->frameFd = -1;
    kill(encoder->child, SIGKILL);
    WaitForChild(encoder->child);
    encoder->child = 0;
}
