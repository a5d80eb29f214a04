/*
 * Runs ffmpeg as a child process and tracks it in a VideoEncoder, whose fields say what is live:
 * `here` for encoding in this process, `child` and `frameFd` for ffmpeg and its frame pipe. A
 * start function sets them, WriteVideoFrame pushes the frames, and FinishVideoEncoder or
 * AbortVideoEncoder must then be called to release them and reap the child. Sound and join
 * children have no frame pipe, so they go straight from start to finish or abort.
 */
#include "capture/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capture/ffmpeg_arguments.h"
#include "capture/in_process_ffv1.h"
#include "platform/tied_child.h"

extern char** environ;

namespace {

// A directory can pass the X_OK test too, so the regular-file check keeps a folder called ffmpeg
// from matching.
bool IsExecutableFile(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}


// ffmpeg with these arguments, its standard input from `inputFd` and the
// descriptors in `inherited` kept open for it; 0 when it could not start.
pid_t SpawnFfmpeg(const std::vector<std::string>& args, int inputFd, const std::vector<int>& inherited) {
    // These pointers refer into `args`, which must stay unchanged until the start call returns.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // A descriptor copied onto itself stays open in the child only.
    std::vector<ChildDescriptor> descriptors;
    descriptors.push_back({STDIN_FILENO, inputFd, O_RDONLY});
    for (const int fd : inherited) descriptors.push_back({fd, fd, 0});
    descriptors.push_back({STDOUT_FILENO, -1, O_WRONLY});
    const TiedChildStart start = {args[0].c_str(),   argv.data(),        environ,
                                  descriptors.data(), descriptors.size(), SIGKILL};
    pid_t child = 0;
    return StartTiedChild(start, &child) == 0 ? child : 0;
}

// A non-zero exit, death by a signal and a failed wait all count as 1. A successful wait reaps the
// child, so its pid must not be used afterwards; callers clear it.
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
        // An empty entry means the current directory: "/usr/bin:" tries /usr/bin/ffmpeg, then
        // ./ffmpeg, because the loop still runs when `begin` equals the length.
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/ffmpeg";
        if (IsExecutableFile(candidate)) return candidate;
        begin = end + 1;
    }
    return "";
}

int StartVideoEncoder(VideoEncoder* encoder, const VideoSettings* settings) {
    if (encoder == nullptr || settings == nullptr) return 1;
    *encoder = {0, -1, nullptr};
    if (settings->inThisProcess) {
        encoder->here = StartInProcessFfv1(*settings);
        if (encoder->here != nullptr) return 0;
    }
    int pipeFds[2];
    // Close-on-exec keeps the write end out of child programs; a copy held there would stop ffmpeg
    // from ever seeing the end of the frames.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;
    // A pipe that holds a whole frame or more: fewer wake-ups on both sides.
    fcntl(pipeFds[1], F_SETPIPE_SZ, 1 << 20);
    const pid_t child = SpawnFfmpeg(FfmpegArguments(*settings), pipeFds[0], {settings->segmentFd});
    // With our read end gone, a write fails once ffmpeg has exited instead of blocking on a full
    // pipe.
    close(pipeFds[0]);
    if (child == 0) {
        close(pipeFds[1]);
        return 1;
    }
    encoder->child = child;
    encoder->frameFd = pipeFds[1];
    return 0;
}

int StartSoundEncoder(VideoEncoder* encoder, const char* ffmpeg, const OutputKind& kind, int wavFd, int outputFd) {
    *encoder = {0, -1, nullptr};
    const pid_t child = SpawnFfmpeg(SoundTrackArguments(ffmpeg, kind, wavFd, outputFd), -1, {wavFd, outputFd});
    if (child == 0) return 1;
    encoder->child = child;
    return 0;
}

int StartSegmentJoin(VideoEncoder* join, const char* ffmpeg, const OutputKind& kind, int listFd,
                     const std::vector<int>& segmentFds, int soundFd, int soundEncoded, int outputFd) {
    *join = {0, -1, nullptr};
    const std::vector<std::string> args = JoinArguments(ffmpeg, kind, listFd, soundFd, soundEncoded, outputFd);
    // JoinArguments is not given the segments: ffmpeg finds them through the list, so they must be
    // open in it under the same numbers.
    std::vector<int> inherited = segmentFds;
    inherited.insert(inherited.end(), {listFd, soundFd, outputFd});
    join->child = SpawnFfmpeg(args, -1, inherited);
    return join->child == 0 ? 1 : 0;
}

int JoinVideoSegments(const char* ffmpeg, const OutputKind& kind, int listFd, const std::vector<int>& segmentFds,
                      int soundFd, int soundEncoded, int outputFd) {
    VideoEncoder join = {};
    if (StartSegmentJoin(&join, ffmpeg, kind, listFd, segmentFds, soundFd, soundEncoded, outputFd) != 0) return 1;
    return FinishVideoEncoder(&join);
}

int WriteVideoFrame(VideoEncoder* encoder, const uint8_t* pixels, size_t bytes) {
    if (encoder == nullptr) return 1;
    if (encoder->here != nullptr) return EncodeInProcessFfv1(encoder->here, pixels, bytes);
    if (encoder->frameFd < 0) return 1;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t written = write(encoder->frameFd, pixels + done, bytes - done);
        if (written < 0) {
            // Interrupted before anything was written, so the same offset is tried again.
            if (errno == EINTR) continue;
            return 1;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

int FinishVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr) return 1;
    if (encoder->here != nullptr) {
        const int failed = FinishInProcessFfv1(encoder->here);
        encoder->here = nullptr;
        return failed;
    }
    if (encoder->child == 0) return 1;
    // Closing comes before waiting: the end of its input is what tells ffmpeg to complete the
    // file, and waiting first would hang both sides.
    if (encoder->frameFd >= 0) close(encoder->frameFd);
    encoder->frameFd = -1;
    const int result = WaitForChild(encoder->child);
    encoder->child = 0;
    return result;
}

void AbortVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr) return;
    AbortInProcessFfv1(encoder->here);
    encoder->here = nullptr;
    if (encoder->child == 0) return;
    if (encoder->frameFd >= 0) close(encoder->frameFd);
    encoder->frameFd = -1;
    kill(encoder->child, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    WaitForChild(encoder->child);
    encoder->child = 0;
}
