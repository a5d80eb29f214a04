#include "capture/video/ffmpeg_arguments.h"

#include "capture/video/output_kinds.h"
#include "platform/platform.h"

namespace {

// The descriptor as ffmpeg sees it after inheriting it. "file:" keeps ffmpeg
// from reading the name as anything but a plain file; .mp4 needs a file it
// can seek in, which a pipe is not.
std::string DescriptorUrl(int fd) { return "file:" + DescriptorPath(fd); }

void Append(std::vector<std::string>* args, const FfmpegWords& words) {
    for (const char* word : words) {
        if (word == nullptr) break;
        args->push_back(word);
    }
}

}  // namespace

// A row's video and sound arguments, the same for a capture and for a copy
// with its sound replaced (output_kinds.cpp says why they are what they are).
std::vector<std::string> FfmpegArguments(const VideoSettings& settings) {
    const OutputKind& kind = *settings.container;
    const std::string rate = std::to_string(settings.rate.numerator) + "/" + std::to_string(settings.rate.denominator);
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    std::vector<std::string> args = {
        settings.ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", kind.pixelFormat, "-video_size", size, "-framerate", rate,
        "-i", "pipe:0", "-map", "0:v:0",
    };
    const std::vector<std::string> codec = kind.videoCodec(settings.height);
    args.insert(args.end(), codec.begin(), codec.end());
    Append(&args, kind.segmentFormat);
    args.push_back(DescriptorUrl(settings.segmentFd));
    return args;
}

std::string SegmentUrl(int segmentFd) { return DescriptorUrl(segmentFd); }

std::vector<std::string> SoundTrackArguments(const char* ffmpeg, const OutputKind& kind, int wavFd, int outputFd) {
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                     "-i", DescriptorUrl(wavFd), "-map", "0:a:0"};
    Append(&args, kind.soundCodec);
    Append(&args, kind.soundTrackFormat);
    args.push_back(DescriptorUrl(outputFd));
    return args;
}

std::vector<std::string> JoinArguments(const char* ffmpeg, const OutputKind& kind, int listFd, int soundFd,
                                       int soundEncoded, int outputFd) {
    // The list names the segments as URLs of their own (SegmentUrl), which
    // its reader takes only when told that they are safe.
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-f", "concat", "-safe", "0", "-i", DescriptorUrl(listFd), "-i", DescriptorUrl(soundFd),
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
    };
    if (soundEncoded) {
        args.insert(args.end(), {"-c:a", "copy"});
    } else {
        Append(&args, kind.soundCodec);
    }
    Append(&args, kind.videoFormat);
    args.push_back(DescriptorUrl(outputFd));
    return args;
}
