/*
 * Cuts a capture's frames into runs of one length, the last perhaps shorter, from the frame count
 * alone, so that every process given the same count finds the same bounds; also writes the list
 * ffmpeg joins the segments from.
 */
#include "capture/capture_segments.h"

uint64_t SegmentLength(uint64_t frameCount) {
    // Rounded up: rounding down could leave a remainder needing one segment more than
    // kMaxSegments.
    const uint64_t spread = (frameCount + kMaxSegments - 1) / kMaxSegments;
    return spread > kSegmentFrames ? spread : kSegmentFrames;
}

uint64_t SegmentCount(uint64_t frameCount) {
    const uint64_t length = SegmentLength(frameCount);
    // No frames give no segments; 250 frames at a length of 100 give 3.
    return (frameCount + length - 1) / length;
}

uint64_t SegmentFirstFrame(uint64_t segment, uint64_t frameCount) { return segment * SegmentLength(frameCount); }

uint64_t SegmentEndFrame(uint64_t segment, uint64_t frameCount) {
    const uint64_t end = SegmentFirstFrame(segment, frameCount) + SegmentLength(frameCount);
    // Exclusive, and cut at the capture's end: the third of those segments ends at 250, not 300.
    return end < frameCount ? end : frameCount;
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
