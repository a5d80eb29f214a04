// Loads every built-in asset once, at start-up: three textures, the font, two
// screen bitmaps and the music, which starts playing at once.
#pragma once

#include <cstdint>

#include "assets/pixel_image.h"
#include "assets/resource_block.h"
#include "render/font.h"

// The built-in resource that holds the music module.
inline constexpr int kMusicModule = 108;

// 0 when every picture was loaded; 1 when loading stopped at a picture that failed.
int LoadAssets();

// What LoadAssets made; each is zero until loaded.
struct ShowAssets {
    FontSet textFont;
    uint32_t particleTexture;
    uint32_t backgroundTexture;
    PixelImage creditsLogo;
    PixelImage sceneLogo;
    ResourceBlock musicBlock;
};

extern ShowAssets assets;

// Frees what LoadAssets kept (the logos' pixels and the music block), returns
// every field to zero and drops the font if it was the active one, so that a
// test can load the assets again. Textures and lists go with the context.
void ResetAssets();
