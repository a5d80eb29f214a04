#include "capture/ffmpeg_arguments.h"

#include "capture/output_file.h"
#include "capture/yuv_frame.h"

namespace {

// The descriptor as ffmpeg sees it after inheriting it. "file:" keeps ffmpeg
// from reading the name as anything but a plain file; .mp4 needs a file it
// can seek in, which a pipe is not.
std::string DescriptorUrl(int fd) { return "file:" + DescriptorPath(fd); }

// The sound's codec and the container, the same for a capture and for a copy
// with its sound replaced. Bit-exact flags keep the container's identifiers
// and the encoders' version strings out of the file, so that two .mkv
// captures with the same options are the same bytes. (.mp4 already is, and
// keeps the bytes it had.)
std::vector<std::string> SoundCodecArguments(VideoContainer container) {
    if (container == VideoContainer::kMatroska) return {"-c:a", "flac", "-flags:a", "+bitexact"};
    return {"-c:a", "aac", "-b:a", "192k"};
}

std::vector<std::string> ContainerArguments(VideoContainer container) {
    if (container == VideoContainer::kMatroska) {
        return {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-f", "matroska"};
    }
    return {"-movflags", "+faststart", "-f", "mp4"};
}

}  // namespace

std::vector<std::string> FfmpegArguments(const VideoSettings& settings) {
    const std::string rate = std::to_string(settings.rate.numerator) + "/" + std::to_string(settings.rate.denominator);
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    const bool h264 = settings.container != VideoContainer::kMatroska;
    std::vector<std::string> args = {
        settings.ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", h264 ? "yuv420p" : "bgr0", "-video_size", size, "-framerate", rate,
        "-i", "pipe:0", "-map", "0:v:0",
    };
    // The encoders' threads are ours to fix, not the machine's: x264's output
    // depends on how many it has, so with a fixed count two captures are the
    // same bytes on any machine. FFV1's slices are fixed, so its threads only
    // share them out.
    const std::string threads = std::to_string(kVideoEncoderThreads);
    if (!h264) {
        // Intra-only FFV1 with per-slice checksums: every frame exact and on its own.
        args.insert(args.end(), {"-c:v", "ffv1", "-level", std::to_string(kFfv1Level), "-g", "1", "-slices",
                                 std::to_string(kFfv1Slices), "-slicecrc", "1", "-threads", threads, "-pix_fmt",
                                 "bgr0"});
    } else {
        // The frames come converted by the matrix named here (yuv_frame.h).
        const char* colour = MatrixForHeight(settings.height) == YuvMatrix::kBt709 ? "bt709" : "smpte170m";
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-threads", threads,
                                 "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", colour,
                                 "-color_primaries", colour, "-color_trc", colour});
    }
    // Each segment is an encoding of its own, so its first frame is a key
    // frame and no frame refers across a join. Matroska keeps FFV1's frames on
    // the millisecond times the finished .mkv has; H.264 goes into .mp4, whose
    // edit list hides the encoder's reordering delay from the join.
    if (h264) {
        args.insert(args.end(), {"-f", "mp4"});
    } else {
        args.insert(args.end(), {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-f", "matroska"});
    }
    args.push_back(DescriptorUrl(settings.segmentFd));
    return args;
}

std::string SegmentUrl(int segmentFd) { return DescriptorUrl(segmentFd); }

std::vector<std::string> SoundTrackArguments(const char* ffmpeg, VideoContainer container, int wavFd, int outputFd) {
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                     "-i", DescriptorUrl(wavFd), "-map", "0:a:0"};
    const std::vector<std::string> codec = SoundCodecArguments(container);
    args.insert(args.end(), codec.begin(), codec.end());
    // FLAC on its own keeps the exact count of samples; AAC goes into an .mp4
    // whose edit list says where its priming ends and its sound does.
    if (container == VideoContainer::kMatroska) {
        args.insert(args.end(), {"-fflags", "+bitexact", "-f", "flac"});
    } else {
        args.insert(args.end(), {"-f", "mp4"});
    }
    args.push_back(DescriptorUrl(outputFd));
    return args;
}

std::vector<std::string> JoinArguments(const char* ffmpeg, VideoContainer container, int listFd, int soundFd,
                                       int soundEncoded, int outputFd) {
    // The list names the segments as URLs of their own (SegmentUrl), which
    // its reader takes only when told that they are safe.
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-f", "concat", "-safe", "0", "-i", DescriptorUrl(listFd), "-i", DescriptorUrl(soundFd),
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
    };
    const std::vector<std::string> codec =
        soundEncoded ? std::vector<std::string>{"-c:a", "copy"} : SoundCodecArguments(container);
    args.insert(args.end(), codec.begin(), codec.end());
    const std::vector<std::string> tail = ContainerArguments(container);
    args.insert(args.end(), tail.begin(), tail.end());
    args.push_back(DescriptorUrl(outputFd));
    return args;
}
