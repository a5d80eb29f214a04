#include "capture/video/video_encoder.h"

#include <cerrno>
#include <vector>

#include "capture/video/ffmpeg_arguments.h"
#include "capture/video/in_process_ffv1.h"

namespace {

// ffmpeg with these arguments, its standard input from `inputFd` (the null
// device when negative) and the files in `reached`, which its arguments name
// by DescriptorPath, open to it; 0 when it could not start (errno says why).
// It shares our console or terminal but not its process group, so a Ctrl-C
// there reaches only the capture, which then ends the video properly.
ChildHandle SpawnFfmpeg(const std::vector<std::string>& args, int inputFd, const std::vector<int>& reached) {
    const ChildStart start = {args[0].c_str(), &args, nullptr, inputFd >= 0 ? inputFd : kChildNullDevice,
                              kChildNullDevice, kChildSharesOurs, {}, reached, ChildDeath::kKilled, 1};
    ChildHandle child = 0;
    const int error = StartTiedChild(start, &child);
    if (error != 0) errno = error;
    return error == 0 ? child : 0;
}

int Succeeded(ChildHandle child) { return WaitForChild(child) == 0 ? 0 : 1; }

}  // namespace

std::string FindFfmpeg() { return FindProgramOnPath("ffmpeg"); }

int StartVideoEncoder(VideoEncoder* encoder, const VideoSettings* settings) {
    if (encoder == nullptr || settings == nullptr) return 1;
    *encoder = {0, -1, nullptr};
    if (settings->inThisProcess) {
        encoder->here = StartInProcessFfv1(*settings);
        if (encoder->here != nullptr) return 0;
    }
    int pipeFds[2];
    // A pipe that holds a whole frame or more: fewer wake-ups on both sides.
    if (MakePipe(pipeFds, 1 << 20) != 0) return 1;
    const ChildHandle child = SpawnFfmpeg(FfmpegArguments(*settings), pipeFds[0], {settings->segmentFd});
    CloseDescriptor(pipeFds[0]);
    if (child == 0) {
        CloseDescriptor(pipeFds[1]);
        return 1;
    }
    encoder->child = child;
    encoder->frameFd = pipeFds[1];
    return 0;
}

int StartSoundEncoder(VideoEncoder* encoder, const char* ffmpeg, const OutputKind& kind, int wavFd, int outputFd) {
    *encoder = {0, -1, nullptr};
    const ChildHandle child = SpawnFfmpeg(SoundTrackArguments(ffmpeg, kind, wavFd, outputFd), -1, {wavFd, outputFd});
    if (child == 0) return 1;
    encoder->child = child;
    return 0;
}

int StartSegmentJoin(VideoEncoder* join, const char* ffmpeg, const OutputKind& kind, int listFd,
                     const std::vector<int>& segmentFds, int soundFd, int soundEncoded, int outputFd) {
    *join = {0, -1, nullptr};
    const std::vector<std::string> args = JoinArguments(ffmpeg, kind, listFd, soundFd, soundEncoded, outputFd);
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
    return WriteRecord(encoder->frameFd, pixels, bytes);
}

int FinishVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr) return 1;
    if (encoder->here != nullptr) {
        const int failed = FinishInProcessFfv1(encoder->here);
        encoder->here = nullptr;
        return failed;
    }
    if (encoder->child == 0) return 1;
    CloseDescriptor(encoder->frameFd);
    encoder->frameFd = -1;
    const int result = Succeeded(encoder->child);
    encoder->child = 0;
    return result;
}

void AbortVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr) return;
    AbortInProcessFfv1(encoder->here);
    encoder->here = nullptr;
    if (encoder->child == 0) return;
    CloseDescriptor(encoder->frameFd);
    encoder->frameFd = -1;
    KillChild(encoder->child);
    WaitForChild(encoder->child);
    encoder->child = 0;
}
