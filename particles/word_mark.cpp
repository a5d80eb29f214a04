#include "particles/word_mark.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Each glyph is drawn on the half-pitch grid, top row first: a character per
// half pitch, '.' for no dot, and a letter per stroke ('a' first). Within a
// glyph neighbouring columns stand a pitch apart, so most dots sit on every
// other character; the D's rounded corners take the half-pitch places between.
// `column` is the glyph's first character on the word's grid. Capitals use all
// seven rows, small letters the lowest five; the i tucks under the right end of
// the T's bar, starting half a pitch before it ends. Glyphs are otherwise set
// 1.5 or 2 pitches apart.
struct GlyphDesign {
    int column;
    std::string_view rows[7];
};

constexpr GlyphDesign kGlyphs[kWordMarkGlyphCount] = {
    {0,
     {"a.b.b.b.b",
      "a.......b",
      "a........",
      "a.c.c.c..",
      "a........",
      "a.......d",
      "a.d.d.d.d"}},
    {12,
     {"a.b.b.b.b..",
      "a........c.",
      "a.........c",
      "a.........c",
      "a.........c",
      "a........c.",
      "a.d.d.d.d.."}},
    {25,
     {"a.a.a.a.a",
      "....b....",
      "....b....",
      "....b....",
      "....b....",
      "....b....",
      "c.c.c.c.c"}},
    {36,
     {"a.a.a.a.a",
      "....b....",
      "....b....",
      "....b....",
      "....b....",
      "....b....",
      "....b...."}},
    {43,
     {".",
      ".",
      "a",
      ".",
      "b",
      "b",
      "b"}},
    {46,
     {".........",
      ".........",
      "..a.a.a..",
      "b.......c",
      "b.......c",
      "b.......c",
      "..d.d.d.."}},
    {57,
     {".........",
      ".........",
      "a.b.b.b..",
      "a.......c",
      "a.......c",
      "a.......c",
      "a.......c"}},
};

constexpr double kPitch = 0.4849;  // between neighbouring columns, and between layers
constexpr double kRowZ0 = -0.9824;
constexpr double kRowStep = 0.3297;
constexpr double kLeftX = -7.8431;
constexpr double kRightX = 7.9153;
constexpr int kGridSteps = 65;
// The word spans 65 half pitches. Half of 0.4849 would put its right end at
// 7.9162; the grid is drawn to end on 7.9153 instead, a pitch of 0.48487, which
// is still 0.4849 to four decimals.
constexpr double kHalfPitch = (kRightX - kLeftX) / kGridSteps;

constexpr double RoundToFourDecimals(double v) {
    const double scaled = v * 10000.0;
    const auto whole = static_cast<long long>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
    return static_cast<double>(whole) / 10000.0;
}

struct GridDot {
    int column;  // on the word's half-pitch grid
    int row;     // 0 at the bottom
};

struct Layer {
    std::array<GridDot, kWordMarkDotCount> dots;
    std::array<int32_t, kWordMarkGlyphCount + 1> glyphStarts;
    int count;
};

constexpr double Distance2(GridDot a, GridDot b) {
    const double dx = (a.column - b.column) * kHalfPitch;
    const double dz = (a.row - b.row) * kRowStep;
    return dx * dx + dz * dz;
}

// Lists each stroke as a pen would draw it: from its first dot in reading order
// on to the nearest dot not yet drawn.
constexpr Layer BuildLayer() {
    Layer layer{};
    for (int g = 0; g < kWordMarkGlyphCount; ++g) {
        layer.glyphStarts[g] = layer.count;
        const GlyphDesign& glyph = kGlyphs[g];
        for (char stroke = 'a'; stroke <= 'z'; ++stroke) {
            std::array<GridDot, 32> pending{};
            int pendingCount = 0;
            for (int line = 0; line < 7; ++line) {
                for (size_t c = 0; c < glyph.rows[line].size(); ++c) {
                    if (glyph.rows[line][c] != stroke) continue;
                    pending[pendingCount++] = {glyph.column + static_cast<int>(c), 6 - line};
                }
            }
            if (pendingCount == 0) continue;
            GridDot pen = pending[0];
            std::array<bool, 32> drawn{};
            drawn[0] = true;
            layer.dots[layer.count++] = pen;
            for (int left = pendingCount - 1; left > 0; --left) {
                int nearest = -1;
                for (int k = 0; k < pendingCount; ++k) {
                    if (drawn[k]) continue;
                    if (nearest < 0 || Distance2(pen, pending[k]) < Distance2(pen, pending[nearest])) nearest = k;
                }
                drawn[nearest] = true;
                pen = pending[nearest];
                layer.dots[layer.count++] = pen;
            }
        }
    }
    layer.glyphStarts[kWordMarkGlyphCount] = layer.count;
    return layer;
}

constexpr Layer kLayer = BuildLayer();
static_assert(kLayer.count == kWordMarkDotCount, "one layer of the word-mark holds 94 dots");

constexpr std::array<Point3, kWordMarkPointCount> BuildTable() {
    std::array<Point3, kWordMarkPointCount> table{};
    constexpr double kLayerY[3] = {-kPitch, 0.0, kPitch};
    for (int l = 0; l < 3; ++l) {
        for (int d = 0; d < kWordMarkDotCount; ++d) {
            const GridDot dot = kLayer.dots[d];
            table[l * kWordMarkDotCount + d] = {
                static_cast<float>(RoundToFourDecimals(kLeftX + dot.column * kHalfPitch)),
                static_cast<float>(kLayerY[l]),
                static_cast<float>(RoundToFourDecimals(kRowZ0 + dot.row * kRowStep))};
        }
    }
    return table;
}

}  // namespace

extern constexpr std::array<Point3, kWordMarkPointCount> wordMarkPoints = BuildTable();
extern constexpr std::array<int32_t, kWordMarkGlyphCount + 1> wordMarkGlyphStarts = kLayer.glyphStarts;

int MakeWordMark(PointSet* set) {
    if (AllocPointSet(set, kWordMarkPointCount) != 0) return 1;
    std::memcpy(set->points, wordMarkPoints.data(), sizeof(Point3) * kWordMarkPointCount);
    return 0;
}
