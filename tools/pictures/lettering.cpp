/*
 * Gives the signed distance from a point to a word drawn in thick strokes, in units where a
 * capital's skeleton is 1 high and y points up from the baseline. WordDistance walks the letters
 * from left to right, SkeletonDistance takes the nearest of a letter's segments, arcs or box, and
 * the stroke radius comes off at the end. LetterWidth sets the advance in both WordDistance and
 * WordWidth, so the measured width agrees with the drawn one.
 */
#include "lettering.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// Counts a stroke radius for both neighbours, so 0.12 stays clear between their inked extents.
constexpr float kLetterGap = 2.0f * kStrokeRadius + 0.12f;

struct Point {
    float x, y;
};

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float SegmentDistance(Point p, Point a, Point b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float px = p.x - a.x, py = p.y - a.y;
    // The clamp holds the nearest point between the ends; a and b must differ, or this divides by
    // zero.
    const float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
    return Length(px - bx * h, py - by * h);
}

// Arc of the given radius about c from angle a0 to a1 (radians, counter-clockwise).
float ArcDistance(Point p, Point c, float radius, float a0, float a1) {
    // atan2 gives -pi to pi, so a point at -0.75 pi is lifted to 1.25 pi and falls within the
    // upper arc of the S, 0.5 pi to 1.5 pi.
    float angle = std::atan2(p.y - c.y, p.x - c.x);
    while (angle < a0) angle += 2.0f * kPi;
    if (angle <= a1) return std::fabs(Length(p.x - c.x, p.y - c.y) - radius);
    const Point e0 = {c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    const Point e1 = {c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)};
    return std::min(Length(p.x - e0.x, p.y - e0.y), Length(p.x - e1.x, p.y - e1.y));
}

// Outline of a rounded box (centre c, half sizes hx, hy, corner radius cr).
float RoundBoxOutlineDistance(Point p, Point c, float hx, float hy, float cr) {
    const float qx = std::fabs(p.x - c.x) - (hx - cr);
    const float qy = std::fabs(p.y - c.y) - (hy - cr);
    const float outside = Length(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    // At the centre of the O, inside is -0.07 and cr 0.24, giving |-0.31|, the distance to its
    // sides.
    return std::fabs(outside + inside - cr);
}

// Distance from p to the skeleton of one letter whose skeleton starts at x 0.
float SkeletonDistance(char letter, Point p) {
    auto seg = [p](float ax, float ay, float bx, float by) { return SegmentDistance(p, {ax, ay}, {bx, by}); };
    switch (letter) {
        case 'V':
            return std::min(seg(0.0f, 1.0f, 0.33f, 0.0f), seg(0.33f, 0.0f, 0.66f, 1.0f));
        case 'O':
            return RoundBoxOutlineDistance(p, {0.31f, 0.5f}, 0.31f, 0.5f, 0.24f);
        case 'R':
            return std::min({seg(0.0f, 0.0f, 0.0f, 1.0f), seg(0.0f, 1.0f, 0.33f, 1.0f),
                             ArcDistance(p, {0.33f, 0.76f}, 0.24f, -0.5f * kPi, 0.5f * kPi),
                             seg(0.33f, 0.52f, 0.0f, 0.52f), seg(0.28f, 0.52f, 0.58f, 0.0f)});
        case 'L':
            return std::min(seg(0.0f, 1.0f, 0.0f, 0.0f), seg(0.0f, 0.0f, 0.5f, 0.0f));
        case 'A':
            return std::min({seg(0.0f, 0.0f, 0.33f, 1.0f), seg(0.33f, 1.0f, 0.66f, 0.0f),
                             seg(0.15f, 0.4f, 0.51f, 0.4f)});
        case 'S':
            // The two arcs span y 0.52 to 1 and 0 to 0.52, so both meet the short middle bar.
            return std::min({seg(0.58f, 1.0f, 0.24f, 1.0f), ArcDistance(p, {0.24f, 0.76f}, 0.24f, 0.5f * kPi, 1.5f * kPi),
                             seg(0.24f, 0.52f, 0.32f, 0.52f),
                             ArcDistance(p, {0.32f, 0.26f}, 0.26f, -0.5f * kPi, 0.5f * kPi),
                             seg(0.32f, 0.0f, 0.0f, 0.0f)});
        case 'K':
            return std::min({seg(0.0f, 0.0f, 0.0f, 1.0f), seg(0.04f, 0.42f, 0.6f, 1.0f), seg(0.22f, 0.6f, 0.62f, 0.0f)});
        default:
            return 1e9f;
    }
}

}  // namespace

// These must match the right ends of the shapes in SkeletonDistance; an unknown letter draws
// nothing there yet still takes 0.5 here.
float LetterWidth(char letter) {
    switch (letter) {
        case 'V': return 0.66f;
        case 'O': return 0.62f;
        case 'R': return 0.58f;
        case 'L': return 0.5f;
        case 'A': return 0.66f;
        case 'S': return 0.58f;
        case 'K': return 0.62f;
        default: return 0.5f;
    }
}

float WordWidth(std::string_view word) {
    float width = 0.0f;
    for (size_t i = 0; i < word.size(); ++i) width += LetterWidth(word[i]) + (i + 1 < word.size() ? kLetterGap : 0.0f);
    return width;
}

float WordDistance(std::string_view word, float x, float y) {
    float best = 1e9f;
    float left = 0.0f;
    for (char letter : word) {
        const float w = LetterWidth(letter);
        // Letters far from the point cannot be nearest; skip their arcs.
        if (x > left - 1.5f && x < left + w + 1.5f) best = std::min(best, SkeletonDistance(letter, {x - left, y}));
        left += w + kLetterGap;
    }
    // Turns the skeleton into a stroke, negative inside; an empty word stays near 1e9.
    return best - kStrokeRadius;
}
