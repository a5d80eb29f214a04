// Scene 0: five pages of credits, each lit by one flash, over the credits logo.
#pragma once

#include <cstdint>

inline constexpr int kCreditsPageCount = 5;

// One frame: the logo, then the current page in its flash; a finished flash
// moves to the next page and starts its flash. 0 while pages remain; 1 once
// all five have been shown (that frame draws nothing).
int CreditsScene();

// The current page's lines in the current colour, through PrintTextLines. The
// fader's content function. Nothing for a page index outside 0 to 4.
void DrawCreditsPage();

// The y of a page's first line for a display height: half the height less 40.
int32_t CreditsTextBase(int32_t displayHeight);

// 0 to 4: the page on screen; 5: all pages shown.
int CreditsPageIndex();

// Back to page 0, for a fresh show.
void ResetCreditsScene();
