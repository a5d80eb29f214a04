// Start-up's slow asset work that needs no rendering context: decoding the
// pictures and the player's first opening of the module (its code paged in,
// the module parsed: about 20 ms here). Start-up does it on a thread of its own
// while the display opens; the loader then takes each result at the step where
// it used to make it, so the steps, their order, the first failure and the
// moment the music starts stay as they were.
#pragma once

#include "assets/music_renderer.h"
#include "assets/pixel_image.h"
#include "assets/resource_block.h"

// Decodes the loader's pictures (each also converted to RGB) and copies and
// opens the module, on a thread of its own. Where no thread can be made (the
// web page has none) nothing is prepared and the loader does it all itself,
// as it does when this was never called.
void StartAssetPreparation();

// Waits for the preparation and hands over picture `id` as LoadPicture and,
// when that succeeded, ConvertToRGB would have left `image` (the caller owns
// the pixels); `loaded` is 1 when it succeeded. 0 when the preparation held
// `id`; 1 when it did not (none started, or already taken or discarded).
int TakePreparedPicture(int id, PixelImage* image, int* loaded);

// Waits for the preparation and hands over the module's copy (null data when
// it could not be had) and the player opened from it (null when refused),
// both the caller's from here on. 0 when taken; 1 when there is none.
int TakePreparedMusic(ResourceBlock* block, MusicRenderer** renderer);

// Waits for the thread and frees whatever was not taken (all of it after a
// display that failed to open, the rest after a picture that failed): every
// way out of start-up calls it. Safe when nothing was started.
void DiscardPreparedAssets();
