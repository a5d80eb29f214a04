// Reads the credits text back out of what GL drew: each glyph quad of the font
// tells its character by the glyph-sheet cell its texture coordinates cover, and
// its place by its window position.
#pragma once

#include <string>
#include <vector>

#include "support/gl_feedback.h"

struct TextLine {
    int x, y;          // display units (640 x 480, y up) of the first glyph's lower-left corner
    std::string text;  // '?' where a glyph does not sit at the 12-unit advance
    float r, g, b, a;  // the colour the glyphs were drawn in
};

// The glyphs among the primitives, grouped into lines (top line first) and
// ordered along x, for the letterboxed view (0, 72, 640, 336).
std::vector<TextLine> ReadTextLines(const std::vector<FeedbackPrimitive>& primitives);
