#include "capture/draw/segments.h"

namespace {

// The cut: long segments from the start, then the end's short ones.
struct SegmentCut {
    uint64_t length;       // of a long one
    uint64_t endLength;    // of a short one
    uint64_t endFirst;     // the short ones' first frame
    uint64_t longCount;
};

uint64_t CeilDivide(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

SegmentCut CutOf(uint64_t frameCount) {
    SegmentCut cut = {};
    cut.length = SegmentLength(frameCount);
    cut.endLength = cut.length / 4;
    const uint64_t endFrames = frameCount < kEndSegments * cut.endLength ? frameCount : kEndSegments * cut.endLength;
    cut.endFirst = frameCount - endFrames;
    cut.longCount = CeilDivide(cut.endFirst, cut.length);
    return cut;
}

uint64_t FirstFrameOf(const SegmentCut& cut, uint64_t segment) {
    if (segment < cut.longCount) return segment * cut.length;
    return cut.endFirst + (segment - cut.longCount) * cut.endLength;
}

}  // namespace

uint64_t SegmentLength(uint64_t frameCount) {
    // The long segments and the end's short ones stay within the limit.
    const uint64_t spread = CeilDivide(frameCount, kMaxSegments - kEndSegments);
    return spread > kSegmentFrames ? spread : kSegmentFrames;
}

uint64_t SegmentCount(uint64_t frameCount) {
    const SegmentCut cut = CutOf(frameCount);
    return cut.longCount + CeilDivide(frameCount - cut.endFirst, cut.endLength);
}

uint64_t SegmentFirstFrame(uint64_t segment, uint64_t frameCount) { return FirstFrameOf(CutOf(frameCount), segment); }

uint64_t SegmentEndFrame(uint64_t segment, uint64_t frameCount) {
    const SegmentCut cut = CutOf(frameCount);
    const uint64_t first = FirstFrameOf(cut, segment);
    if (segment < cut.longCount) return first + cut.length < cut.endFirst ? first + cut.length : cut.endFirst;
    return first + cut.endLength < frameCount ? first + cut.endLength : frameCount;
}

std::string SegmentListText(const std::vector<std::string>& paths) {
    std::string text = "ffconcat version 1.0\n";
    for (const std::string& path : paths) {
        // Quoted, a quote written as '\'' as the list's reader takes it.
        text += "file '";
        for (const char c : path) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += "'\n";
    }
    return text;
}
