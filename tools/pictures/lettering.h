// The group's name as stroke lettering: each letter is a skeleton of line
// segments and arcs, and a pixel's signed distance to the strokes drives the
// fill, the bevel, the outline and the glow of the logos and the icon.
#pragma once

#include <string_view>

// Letter space: cap height 1 (skeletons run from y 0 to y 1, y up), strokes
// kStrokeRadius thick on either side of their skeleton.
constexpr float kStrokeRadius = 0.145f;

// Skeleton width of one letter, for laying out a word.
float LetterWidth(char letter);

// Width of a word's skeletons with the house spacing between letters.
float WordWidth(std::string_view word);

// Signed distance in letter units from (x, y) to the word's strokes, the word's
// first skeleton starting at x 0: negative inside.
float WordDistance(std::string_view word, float x, float y);
