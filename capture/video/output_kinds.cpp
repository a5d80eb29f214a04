#include "capture/video/output_kinds.h"

#include <cstring>

#include "capture/video/video_encoder.h"
#include "capture/video/yuv_frame.h"

namespace {

bool EndsWith(const char* text, const char* ending) {
    const size_t length = std::strlen(text);
    const size_t endingLength = std::strlen(ending);
    if (length <= endingLength) return false;
    for (size_t i = 0; i < endingLength; ++i) {
        char c = text[length - endingLength + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// The encoders' threads are ours to fix, not the machine's: x264's output
// depends on how many it has, so with a fixed count two captures are the
// same bytes on any machine. FFV1's slices are fixed, so its threads only
// share them out.

// The frames come converted by the matrix named here (yuv_frame.h).
std::vector<std::string> H264Codec(int32_t height) {
    const char* colour = MatrixForHeight(height) == YuvMatrix::kBt709 ? "bt709" : "smpte170m";
    return {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-threads", std::to_string(kVideoEncoderThreads),
            "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", colour, "-color_primaries", colour,
            "-color_trc", colour};
}

// Intra-only FFV1 with per-slice checksums: every frame exact and on its own.
std::vector<std::string> Ffv1Codec(int32_t) {
    return {"-c:v", "ffv1", "-level", std::to_string(kFfv1Level), "-g", "1", "-slices", std::to_string(kFfv1Slices),
            "-slicecrc", "1", "-threads", std::to_string(kVideoEncoderThreads), "-pix_fmt", "bgr0"};
}

// Each segment is an encoding of its own, so its first frame is a key frame
// and no frame refers across a join. H.264 goes into .mp4, whose edit list
// hides the encoder's reordering delay from the join and says where the AAC
// sound's priming ends; an .mp4 segment has its index at the end, so it cannot
// be read from a pipe. Matroska keeps FFV1's frames on the millisecond times
// the finished .mkv has, FLAC on its own keeps the exact count of samples,
// and the bit-exact flags keep the container's identifiers and the encoders'
// version strings out of the file, so that two .mkv captures with the same
// options are the same bytes (.mp4 already is, and keeps the bytes it had).
const OutputKind kOutputKinds[] = {
    {".mp4", "H.264 + AAC",
     VideoLayout::kYuv420, "yuv420p", H264Codec, {"-f", "mp4"},
     {"-c:a", "aac", "-b:a", "192k"}, {"-f", "mp4"},
     {"-movflags", "+faststart", "-f", "mp4"},
     "which H.264 in .mp4 (yuv420p) cannot take: give even sides, or a .mkv", 0, 0},
    {".mkv", "lossless FFV1 + FLAC",
     VideoLayout::kBgr0, "bgr0", Ffv1Codec, {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-f", "matroska"},
     {"-c:a", "flac", "-flags:a", "+bitexact"}, {"-fflags", "+bitexact", "-f", "flac"},
     {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-f", "matroska"},
     nullptr, 1, 1},
};

}  // namespace

std::span<const OutputKind> OutputKindTable() { return kOutputKinds; }

const OutputKind* OutputKindForPath(const char* path) {
    if (path == nullptr) return nullptr;
    for (const OutputKind& kind : kOutputKinds) {
        if (EndsWith(path, kind.ending)) return &kind;
    }
    return nullptr;
}

std::string OutputKindChoices() {
    std::string text;
    const size_t count = std::size(kOutputKinds);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += i + 1 == count ? " or " : ", ";
        text += std::string(kOutputKinds[i].ending) + " (" + kOutputKinds[i].contents + ")";
    }
    return text;
}
