/*
 * Converts one bottom-up RGB frame into three planes laid end to end in the caller's buffer: luma,
 * then Cb, then Cr. ToYuv420 turns the chosen matrix into integer weights once, fills the luma
 * plane pixel by pixel, then makes a second pass over 2x2 blocks for the chroma. The buffer must
 * hold at least what YuvFrameBytes gives for the same size.
 */
#include "capture/video/yuv_frame.h"

#include <cmath>

namespace {

// 16.16 fixed-point weights of one matrix, studio range folded in.
struct Weights {
    int32_t yr, yg, yb;
    int32_t ur, ug, ub;
    int32_t vr, vg, vb;
};

constexpr int kShift = 16;

int32_t Fixed(double value) { return static_cast<int32_t>(std::lround(value * (1 << kShift))); }

// Luma is scaled to span 219 steps and each chroma row to reach 112 either side of zero. With
// BT.709 the luma weights come to 11966, 40254 and 4064, so white gives 255 * 56284, which rounds
// to 219 after the shift, and 235 once 16 is added. The chroma weights cancel for equal red, green
// and blue, so greys land on 128.
Weights WeightsFor(YuvMatrix matrix) {
    const double kr = matrix == YuvMatrix::kBt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvMatrix::kBt709 ? 0.0722 : 0.114;
    const double kg = 1.0 - kr - kb;
    const double luma = 219.0 / 255.0;
    const double chroma = 224.0 / 255.0;
    const double cb = chroma / (2.0 * (1.0 - kb));
    const double cr = chroma / (2.0 * (1.0 - kr));
    return {Fixed(kr * luma),  Fixed(kg * luma),  Fixed(kb * luma),
            Fixed(-kr * cb),   Fixed(-kg * cb),   Fixed((1.0 - kb) * cb),
            Fixed((1.0 - kr) * cr), Fixed(-kg * cr), Fixed(-kb * cr)};
}

uint8_t Clamp(int32_t value, int32_t low, int32_t high) {
    return static_cast<uint8_t>(value < low ? low : value > high ? high : value);
}

}  // namespace

YuvMatrix MatrixForHeight(int32_t height) { return height >= 720 ? YuvMatrix::kBt709 : YuvMatrix::kBt601; }

size_t YuvFrameBytes(int32_t width, int32_t height) {
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

void ToYuv420(const uint8_t* frame, int32_t width, int32_t height, YuvMatrix matrix, uint8_t* out) {
    const Weights k = WeightsFor(matrix);
    const size_t w = static_cast<size_t>(width);
    const size_t cw = (w + 1) / 2;
    const size_t ch = (static_cast<size_t>(height) + 1) / 2;
    uint8_t* lumaPlane = out;
    uint8_t* cbPlane = out + w * static_cast<size_t>(height);
    uint8_t* crPlane = cbPlane + cw * ch;
    // Turns a top-first row number into the bottom-first source row. A row past the end falls back
    // to the last one: with height 3, the second chroma row reads row 2 twice.
    const auto row = [&](int32_t y) {
        if (y >= height) y = height - 1;
        return frame + static_cast<size_t>(height - 1 - y) * w * 4;
    };
    constexpr int32_t kHalf = 1 << (kShift - 1);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = row(y);
        uint8_t* to = lumaPlane + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x, from += 4) {
            const int32_t value = (k.yr * from[0] + k.yg * from[1] + k.yb * from[2] + kHalf) >> kShift;
            to[x] = Clamp(value + 16, 16, 235);
        }
    }
    for (size_t cy = 0; cy < ch; ++cy) {
        const uint8_t* top = row(static_cast<int32_t>(cy * 2));
        const uint8_t* bottom = row(static_cast<int32_t>(cy * 2 + 1));
        uint8_t* cbRow = cbPlane + cy * cw;
        uint8_t* crRow = crPlane + cy * cw;
        for (size_t cx = 0; cx < cw; ++cx) {
            const size_t left = cx * 2 * 4;
            const size_t right = (cx * 2 + 1 < w ? cx * 2 + 1 : cx * 2) * 4;
            // Sums of four pixels: the weights are divided by four in the shift.
            const int32_t r = top[left] + top[right] + bottom[left] + bottom[right];
            const int32_t g = top[left + 1] + top[right + 1] + bottom[left + 1] + bottom[right + 1];
            const int32_t b = top[left + 2] + top[right + 2] + bottom[left + 2] + bottom[right + 2];
            // Half of the 18-bit divisor, 1 << 17, so that the shift rounds to nearest, for
            // negative sums too.
            constexpr int32_t kQuarterHalf = 1 << (kShift + 1);
            const int32_t u = (k.ur * r + k.ug * g + k.ub * b + kQuarterHalf) >> (kShift + 2);
            const int32_t v = (k.vr * r + k.vg * g + k.vb * b + kQuarterHalf) >> (kShift + 2);
            cbRow[cx] = Clamp(u + 128, 16, 240);
            crRow[cx] = Clamp(v + 128, 16, 240);
        }
    }
}
