// The bitmap font cut from the glyph sheet, and text in the fixed 640x480
// display units whatever the viewport.
#pragma once

#include <cstdint>

// listBase numbers the font's 128 glyphs: glyph i is number listBase + i, and
// PrintText draws the glyph numbered (listBase - 32) + byte for each byte of a
// string, as a call of display lists would. 0 means the font has no glyphs.
struct FontSet {
    uint32_t listBase;  // the number of glyph 0
    uint32_t texture;   // the glyph sheet
};

// 0 with listBase set and the 128 glyph quads built; 1 for a null record.
int BuildFont(FontSet* font);
void SetActiveFont(const FontSet* font);
const FontSet* ActiveFont();

// Draws a zero-terminated string with its first glyph's lower-left corner at
// (x, y) display units. Nothing happens while no font is active.
void PrintText(int32_t x, int32_t y, const char* text);

// A line of text at (x, y) display units.
struct PrintedLine {
    int32_t x;
    int32_t y;
    const char* text;
};

// Each line as PrintText draws it, all of them in one batch. Null texts are skipped.
void PrintTextLines(const PrintedLine* lines, int count);

// Whether `number` names one of the font's glyphs, as glIsList would name a
// compiled glyph list: only once BuildFont has built the glyphs.
bool IsFontGlyph(const FontSet* font, uint32_t number);

// The glyph numbering PrintText used last: the active font's listBase - 32,
// 0 before any text was drawn.
uint32_t TextListBase();
