/*
 * Works in two passes with a sort between them: primitives become glyphs, then glyphs become
 * lines. The sort puts the two halves of a split quad next to each other for removal, and lets the
 * second pass open a new line wherever y changes. Nothing is kept between calls.
 */
#include "support/text_readback.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct Glyph {
    int x, y;
    char code;
    float r, g, b, a;
};

bool Near(float value, float expected) { return std::fabs(value - expected) < 1e-3f; }

}  // namespace

std::vector<TextLine> ReadTextLines(const std::vector<FeedbackPrimitive>& primitives) {
    std::vector<Glyph> glyphs;
    for (const FeedbackPrimitive& primitive : primitives) {
        if (primitive.point || primitive.vertices.empty()) continue;
        float s0 = 1e9f, s1 = -1e9f, t0 = 1e9f, t1 = -1e9f, x0 = 1e9f, y0 = 1e9f;
        for (const FeedbackVertex& v : primitive.vertices) {
            s0 = std::min(s0, v.s);
            s1 = std::max(s1, v.s);
            t0 = std::min(t0, v.t);
            t1 = std::max(t1, v.t);
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
        }
        // One cell of the 16 x 8 sheet, and nothing else, is a glyph.
        if (!Near(s1 - s0, 0.0625f) || !Near(t1 - t0, 0.125f)) continue;
        // Rows count down from t = 1 and the sheet starts at character 32: s0 = 0.0625 and t1 =
        // 0.75 give column 1, row 2, so 32 + 33 = 65, 'A'.
        const int column = static_cast<int>(std::lround(s0 / 0.0625f));
        const int row = static_cast<int>(std::lround((1.0f - t1) / 0.125f));
        const FeedbackVertex& v = primitive.vertices.front();
        const int x = static_cast<int>(std::lround(x0));
        // Undoes the letterbox, which squeezes 480 units into 336 rows from row 72 up: y0 = 142
        // gives 70 x 480 / 336 = 100. The view is 640 wide from 0, so x needs no scaling.
        const int y = static_cast<int>(std::lround((y0 - 72.0f) * 480.0f / 336.0f));
        glyphs.push_back({x, y, static_cast<char>(32 + row * 16 + column), v.r, v.g, v.b, v.a});
    }
    // A quad may come as two triangles: one glyph per place.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& l, const Glyph& r) {
        return l.y != r.y ? l.y > r.y : l.x < r.x;
    });
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end(),
                             [](const Glyph& l, const Glyph& r) { return l.x == r.x && l.y == r.y; }),
                 glyphs.end());

    std::vector<TextLine> lines;
    for (const Glyph& glyph : glyphs) {
        if (lines.empty() || lines.back().y != glyph.y) {
            lines.push_back({glyph.x, glyph.y, "", glyph.r, glyph.g, glyph.b, glyph.a});
        }
        TextLine& line = lines.back();
        // Counts glyphs, not places: after 100 and 112 a glyph at 136 reads '?', as 124 was due,
        // and so does the next at 148.
        const int expectedX = line.x + 12 * static_cast<int>(line.text.size());
        line.text += glyph.x == expectedX ? glyph.code : '?';
    }
    return lines;
}
