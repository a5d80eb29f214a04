/*
 * Checks the word-mark point table against its layout rules and the picture it draws. ColumnOf and
 * RowOf turn a point's x and z into whole grid steps, so spacing and shape can be compared as
 * integers. Glyphs cuts the first 94 points into letters with their bounds, which three of the
 * tests share. The first test shows the three layers alike, so tests that read one layer stand for
 * the whole table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "particles/point_set.h"
#include "particles/word_mark.h"

namespace {

constexpr double kPitch = 0.4849;
constexpr double kLeft = -7.8431;
constexpr double kRight = 7.9153;
// 65 half pitches span the two ends. Dividing the span keeps the far end exact: 65 halves of the
// rounded 0.4849 would overshoot by about 0.0009, more than the 0.6e-4 allowed below.
constexpr double kHalfPitch = (kRight - kLeft) / 65.0;

// The grid column (half pitches from the left end) and the row of a table point.
int ColumnOf(const Point3& p) { return static_cast<int>(std::lround((p.x - kLeft) / kHalfPitch)); }
int RowOf(const Point3& p) { return static_cast<int>(std::lround((p.z + 0.9824) / 0.3297)); }

TEST(WordMarkTest, ThreeIdenticalLayersOf94Dots) {
    ASSERT_EQ(wordMarkPoints.size(), 282u);
    const float layerY[3] = {-0.4849f, 0.0f, 0.4849f};
    for (int layer = 0; layer < 3; ++layer) {
        for (int d = 0; d < 94; ++d) {
            // Layers follow one another, so layer 2, dot 93 is index 281, the last.
            const Point3& p = wordMarkPoints[static_cast<size_t>(layer * 94 + d)];
            const Point3& first = wordMarkPoints[static_cast<size_t>(d)];
            EXPECT_EQ(p.y, layerY[layer]) << layer << " " << d;
            EXPECT_EQ(p.x, first.x) << layer << " " << d;
            EXPECT_EQ(p.z, first.z) << layer << " " << d;
        }
    }
    // One layer is enough here, since the loop above has matched the others to it.
    std::set<std::pair<int, int>> distinct;
    for (int d = 0; d < 94; ++d) distinct.insert({ColumnOf(wordMarkPoints[d]), RowOf(wordMarkPoints[d])});
    EXPECT_EQ(distinct.size(), 94u) << "no dot listed twice";
}

TEST(WordMarkTest, DotsStandOnSevenRowsAndOnTheHalfPitchGrid) {
    std::set<int> rows;
    float low = 1e9f, high = -1e9f;
    for (const Point3& p : wordMarkPoints) {
        const int r = RowOf(p);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 6);
        rows.insert(r);
        // Rounding to four decimals shifts a value by up to 0.5e-4; the rest of the tolerance
        // leaves room for float error.
        EXPECT_NEAR(p.z, -0.9824 + r * 0.3297, 0.6e-4);
        EXPECT_NEAR(p.x, kLeft + ColumnOf(p) * kHalfPitch, 0.6e-4);
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    EXPECT_EQ(rows.size(), 7u);
    // Both ends are compared exactly because the column grid is derived from them.
    EXPECT_EQ(low, -7.8431f);
    EXPECT_EQ(high, 7.9153f);
    EXPECT_NEAR(2 * kHalfPitch, kPitch, 0.5e-4) << "a pitch of 0.4849 to four decimals";
    EXPECT_NEAR(-0.9824 + 6 * 0.3297, 0.9958, 1e-9);
}

// The bounds begin outside the grid, minimum above maximum, so the first dot replaces all four.
struct Glyph {
    std::vector<Point3> dots;
    int minColumn = 1000, maxColumn = -1, minRow = 7, maxRow = -1;
};

std::vector<Glyph> Glyphs() {
    std::vector<Glyph> glyphs;
    for (int g = 0; g < kWordMarkGlyphCount; ++g) {
        Glyph glyph;
        // Entry g + 1 ends glyph g, so the start table holds one entry more than there are glyphs.
        for (int32_t d = wordMarkGlyphStarts[g]; d < wordMarkGlyphStarts[g + 1]; ++d) {
            const Point3& p = wordMarkPoints[d];
            glyph.dots.push_back(p);
            glyph.minColumn = std::min(glyph.minColumn, ColumnOf(p));
            glyph.maxColumn = std::max(glyph.maxColumn, ColumnOf(p));
            glyph.minRow = std::min(glyph.minRow, RowOf(p));
            glyph.maxRow = std::max(glyph.maxRow, RowOf(p));
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

TEST(WordMarkTest, FourTallGlyphsThenThreeShortOnesSetApart) {
    ASSERT_EQ(wordMarkGlyphStarts[0], 0);
    ASSERT_EQ(wordMarkGlyphStarts[kWordMarkGlyphCount], 94);
    const std::vector<Glyph> glyphs = Glyphs();
    for (int g = 0; g < 7; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(glyphs[g].minRow, 0);
        EXPECT_EQ(glyphs[g].maxRow, g < 4 ? 6 : 4) << "capitals on all seven rows, small letters on five";
    }
    for (int g = 0; g + 1 < 7; ++g) {
        SCOPED_TRACE(g);
        const Glyph& left = glyphs[g];
        const Glyph& right = glyphs[g + 1];
        if (g == 3) continue;  // the tucked glyph, below
        // Measured between outermost columns: the first glyph ends at 8 and the second begins at
        // 12, a gap of 4.
        const int gap = right.minColumn - left.maxColumn;
        EXPECT_TRUE(gap == 3 || gap == 4) << "1.5 or 2 pitches apart, not " << gap << " half pitches";
    }
    // The first small letter starts half a pitch before the end of the tall
    // glyph's top stroke and sits beneath it.
    const Glyph& tall = glyphs[3];
    const Glyph& tucked = glyphs[4];
    int strokeLeft = 1000, strokeRight = -1;
    for (const Point3& p : tall.dots) {
        if (RowOf(p) != 6) continue;
        strokeLeft = std::min(strokeLeft, ColumnOf(p));
        strokeRight = std::max(strokeRight, ColumnOf(p));
    }
    // In the expected picture the stroke covers columns 36 to 44, which puts the letter at 43.
    EXPECT_EQ(tucked.minColumn, strokeRight - 1);
    EXPECT_GE(tucked.minColumn, strokeLeft);
    EXPECT_LE(tucked.maxColumn, strokeRight);
    EXPECT_EQ(glyphs[6].maxColumn, 65);
    EXPECT_EQ(glyphs[0].minColumn, 0);
}

TEST(WordMarkTest, WithinAGlyphColumnsStandAPitchApartWithAFewHalfPitchDots) {
    int halfPitchDots = 0;
    for (const Glyph& glyph : Glyphs()) {
        std::set<int> columns;
        for (const Point3& p : glyph.dots) {
            columns.insert(ColumnOf(p));
            // An odd distance from the glyph's own first column is off the pitch: the second glyph
            // starts at 12, so its dots at 21 count.
            if ((ColumnOf(p) - glyph.minColumn) % 2 != 0) ++halfPitchDots;
        }
        int previous = -1;
        for (int c : columns) {
            if (previous >= 0) {
                EXPECT_LE(c - previous, 2) << "no column left out inside a glyph";
            }
            previous = c;
        }
    }
    EXPECT_GE(halfPitchDots, 1);
    EXPECT_LE(halfPitchDots, 6);
}

TEST(WordMarkTest, EachGlyphIsListedStrokeByStroke) {
    // Along a stroke every dot neighbours the one before; a glyph of at most four
    // strokes breaks into at most four such runs.
    for (const Glyph& glyph : Glyphs()) {
        int runs = 1;
        for (size_t k = 1; k < glyph.dots.size(); ++k) {
            const double dx = glyph.dots[k].x - glyph.dots[k - 1].x;
            const double dz = glyph.dots[k].z - glyph.dots[k - 1].z;
            // Half a pitch across and one row up is about 0.409 and continues the run; a whole
            // pitch across and one row up is about 0.586 and starts a new one.
            if (std::sqrt(dx * dx + dz * dz) > kPitch + 1e-3) ++runs;
        }
        EXPECT_LE(runs, 4);
    }
}

TEST(WordMarkTest, TheDotsSpellTheWord) {
    const char* const expected[7] = {
        "#.#.#.#.#...#.#.#.#.#....#.#.#.#.#..#.#.#.#.#.....................",
        "#.......#...#........#.......#..........#.........................",
        "#...........#.........#......#..........#..#....#.#.#....#.#.#.#..",
        "#.#.#.#.....#.........#......#..........#.....#.......#..#.......#",
        "#...........#.........#......#..........#..#..#.......#..#.......#",
        "#.......#...#........#.......#..........#..#..#.......#..#.......#",
        "#.#.#.#.#...#.#.#.#.#....#.#.#.#.#......#..#....#.#.#....#.......#",
    };
    std::vector<std::string> picture(7, std::string(66, '.'));
    for (int d = 0; d < 94; ++d) picture[6 - RowOf(wordMarkPoints[d])][ColumnOf(wordMarkPoints[d])] = '#';
    for (int line = 0; line < 7; ++line) EXPECT_EQ(picture[line], expected[line]) << line;
}

TEST(WordMarkTest, MakeWordMarkCopiesTheTableInOrder) {
    PointSet set = {};
    // The asserts stop the test early, as the loop needs all 282 points in place.
    ASSERT_EQ(MakeWordMark(&set), 0);
    ASSERT_EQ(set.count, 282);
    for (int i = 0; i < 282; ++i) {
        EXPECT_EQ(set.points[i].x, wordMarkPoints[i].x);
        EXPECT_EQ(set.points[i].y, wordMarkPoints[i].y);
        EXPECT_EQ(set.points[i].z, wordMarkPoints[i].z);
    }
    FreePointSet(&set);
    EXPECT_EQ(MakeWordMark(nullptr), 1);
}

}  // namespace
