// Finds where a WAV's sound repeats itself sample for sample: every stretch of
// SECONDS (a window that may start on any sample) is looked up among those
// that played before it, and the shortest distance back to an identical one
// is printed, with where it was.
//     find_repeats IN.wav SECONDS
// The WAV is render_music's: 44.1 kHz 16-bit stereo PCM with a 44-byte header.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

// A polynomial rolling hash of the window's frames (both channels as one
// 32-bit value), modulo 2^64: moving the window one frame on costs two steps.
constexpr uint64_t kBase = 1469598103934665603ull;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: find_repeats IN.wav SECONDS\n");
        return 64;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) return 1;
    std::vector<uint32_t> frames;
    unsigned char header[44];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) return 1;
    uint32_t frame = 0;
    while (std::fread(&frame, 4, 1, f) == 1) frames.push_back(frame);
    std::fclose(f);
    const size_t window = static_cast<size_t>(std::atof(argv[2]) * kRate);
    if (window == 0 || frames.size() < window) return 1;

    uint64_t top = 1;  // kBase^(window - 1)
    for (size_t i = 1; i < window; ++i) top *= kBase;
    uint64_t hash = 0;
    for (size_t i = 0; i < window; ++i) hash = hash * kBase + frames[i] + 1;
    std::unordered_map<uint64_t, size_t> last;
    last.reserve(frames.size());
    size_t nearest = 0, at = 0;
    // While a repeat goes on, the next window matches at the same distance
    // when its one new frame does: a whole comparison only where a run starts.
    size_t run = 0;
    for (size_t start = 0;; ++start) {
        auto found = last.find(hash);
        size_t matched = 0;
        if (found != last.end()) {
            const size_t distance = start - found->second;
            const size_t end = start + window - 1;
            if (distance == run ? frames[end] == frames[end - distance]
                                : std::memcmp(&frames[found->second], &frames[start], window * sizeof frames[0]) == 0) {
                matched = distance;
            }
        }
        run = matched;
        if (matched != 0) {
            const size_t distance = matched;
            if (nearest == 0 || distance < nearest) {
                nearest = distance;
                at = found->second;
            }
        }
        last[hash] = start;
        if (start + window >= frames.size()) break;
        hash = (hash - (frames[start] + 1ull) * top) * kBase + frames[start + window] + 1;
    }
    const double seconds = static_cast<double>(frames.size()) / kRate;
    if (nearest == 0) {
        std::printf("no %.1f s stretch of the %.1f s repeats\n", static_cast<double>(window) / kRate, seconds);
    } else {
        std::printf("the nearest repeat of a %.1f s stretch: %.3f s after it first played (at %.3f s), in %.1f s\n",
                    static_cast<double>(window) / kRate, static_cast<double>(nearest) / kRate,
                    static_cast<double>(at) / kRate, seconds);
    }
    return 0;
}
