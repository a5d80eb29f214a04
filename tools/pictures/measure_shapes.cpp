// Measures how the swarm's shapes read, from 640x480 RGB frames (top row
// first, raw, on standard input), as a viewer of the show would see them:
//     measure_shapes < FRAMES.rgb
// Over the letterboxed view (rows 72 to 407), the scene logo's corner left
// out: the bright pixels (Rec.601 luma above 200) and how many of them are
// pure white; and the isolated sprites, peaks with no other sprite within a
// sprite's width, with their centres' luma. Prints one line of each.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTop = 72, kBottom = 408;  // the letterboxed view, rows counted from the top
// The scene logo: window x 380 to 636, rows 288 to 416 from the bottom.
constexpr int kLogoLeft = 380, kLogoRight = 636, kLogoTop = kHeight - 416, kLogoBottom = kHeight - 288;
// A sprite is about 31 x 22 pixels on the letterbox: a peak is the brightest
// point within 10 pixels, and stands alone when no other peak is within 40.
constexpr int kPeakRadius = 10, kAloneRadius = 40, kPeakLuma = 100, kPeakRise = 40;

bool InLogo(int x, int y) { return x >= kLogoLeft && x < kLogoRight && y >= kLogoTop && y < kLogoBottom; }

struct Peak {
    int x, y, luma;
};

}  // namespace

int main() {
    std::vector<unsigned char> frame(static_cast<size_t>(kWidth * kHeight * 3));
    std::vector<int> luma(static_cast<size_t>(kWidth * kHeight));
    long frames = 0, bright = 0, white = 0;
    std::vector<int> centres;
    while (std::fread(frame.data(), 1, frame.size(), stdin) == frame.size()) {
        ++frames;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const unsigned char* p = &frame[static_cast<size_t>(3 * i)];
            // Rec.601 weights in integers: 299, 587 and 114 thousandths.
            luma[static_cast<size_t>(i)] = (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000;
        }
        for (int y = kTop; y < kBottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (InLogo(x, y)) continue;
                const size_t i = static_cast<size_t>(y * kWidth + x);
                if (luma[i] <= 200) continue;
                ++bright;
                if (frame[3 * i] == 255 && frame[3 * i + 1] == 255 && frame[3 * i + 2] == 255) ++white;
            }
        }
        std::vector<Peak> peaks;
        for (int y = kTop + kPeakRadius; y < kBottom - kPeakRadius; ++y) {
            for (int x = kPeakRadius; x < kWidth - kPeakRadius; ++x) {
                const int l = luma[static_cast<size_t>(y * kWidth + x)];
                if (l < kPeakLuma || InLogo(x, y)) continue;
                bool top = true;
                long ring = 0, ringCount = 0;
                for (int dy = -kPeakRadius; dy <= kPeakRadius && top; ++dy) {
                    for (int dx = -kPeakRadius; dx <= kPeakRadius; ++dx) {
                        const int d2 = dx * dx + dy * dy;
                        if (d2 > kPeakRadius * kPeakRadius || d2 == 0) continue;
                        const int n = luma[static_cast<size_t>((y + dy) * kWidth + x + dx)];
                        // Ties go to the first in reading order, so a flat top counts once.
                        if (n > l || (n == l && (dy < 0 || (dy == 0 && dx < 0)))) {
                            top = false;
                            break;
                        }
                        if (d2 >= 64) {
                            ring += n;
                            ++ringCount;
                        }
                    }
                }
                if (top && l - ring / std::max(1L, ringCount) >= kPeakRise) peaks.push_back({x, y, l});
            }
        }
        for (const Peak& p : peaks) {
            bool alone = p.x >= kAloneRadius && p.x < kWidth - kAloneRadius && p.y >= kTop + kAloneRadius / 2 &&
                         p.y < kBottom - kAloneRadius / 2;
            for (const Peak& q : peaks) {
                if (&q == &p) continue;
                const int dx = q.x - p.x, dy = q.y - p.y;
                if (dx * dx + dy * dy < kAloneRadius * kAloneRadius) alone = false;
            }
            if (alone) centres.push_back(p.luma);
        }
    }
    if (frames == 0) {
        std::fprintf(stderr, "measure_shapes: no 640x480 RGB frame on standard input\n");
        return 1;
    }
    std::printf("%ld frames: %ld bright pixels, %.1f%% of them pure white\n", frames, bright,
                bright > 0 ? 100.0 * static_cast<double>(white) / static_cast<double>(bright) : 0.0);
    std::sort(centres.begin(), centres.end());
    if (centres.empty()) {
        std::printf("no isolated sprite\n");
    } else {
        std::printf("%zu isolated sprites, median centre luma %d\n", centres.size(), centres[centres.size() / 2]);
    }
    return 0;
}
