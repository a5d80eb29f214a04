// The built-in word-mark "EDITion": a dot-matrix lettering of seven glyphs,
// made thick by stacking three identical layers of its 94 dots.
#pragma once

#include <array>
#include <cstdint>

#include "particles/point_set.h"

inline constexpr int32_t kWordMarkGlyphCount = 7;
inline constexpr int32_t kWordMarkDotCount = 94;                    // dots of one layer
inline constexpr int32_t kWordMarkPointCount = 3 * kWordMarkDotCount;  // 282

// Layer by layer (y = -0.4849, 0, +0.4849), each layer the same 94 dots (x, z)
// glyph by glyph from -x to +x and each glyph stroke by stroke. Dots stand on 7
// rows, z = -0.9824 + r x 0.3297 with +z up, and on a half-pitch grid along x
// from -7.8431 to +7.9153; values to four decimals.
extern const std::array<Point3, kWordMarkPointCount> wordMarkPoints;

// Index within a layer of each glyph's first dot, then kWordMarkDotCount.
extern const std::array<int32_t, kWordMarkGlyphCount + 1> wordMarkGlyphStarts;

// Gives an empty set the 282 points of the table, in table order. 0; 1 for a
// null set or a failed allocation (the set is then left empty).
int MakeWordMark(PointSet* set);
