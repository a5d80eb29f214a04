// Loads every built-in asset once, at start-up: three textures, the font, two
// screen bitmaps and the music, which starts playing at once.
#pragma once

// 0 when every picture was loaded; 1 when loading stopped at a picture that failed.
int LoadAssets();
