// The bitmap font cut from the glyph sheet, and text in the fixed 640x480
// display units whatever the viewport.
#pragma once

#include <cstdint>

struct FontSet {
    uint32_t listBase;  // first of 128 glyph display lists
    uint32_t texture;   // the glyph sheet
};

// 0 with the 128 lists compiled; 1 for a null record.
int BuildFont(FontSet* font);
void SetActiveFont(const FontSet* font);
const FontSet* ActiveFont();

// Draws a zero-terminated string with its first glyph's lower-left corner at
// (x, y) display units. Nothing happens while no font is active.
void PrintText(int32_t x, int32_t y, const char* text);
