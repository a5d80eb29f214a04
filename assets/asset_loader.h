// Loads every built-in asset once, at start-up: three textures, the font, two
// screen bitmaps and the music, which starts playing at once.
#pragma once

#include <cstdint>

#include "assets/pixel_image.h"
#include "assets/resource_block.h"
#include "render/font.h"

// The built-in pictures, in the order the loader makes them: the glyph sheet,
// the glow, the background, the credits logo and the scene logo.
inline constexpr int kGlyphSheetPicture = 104;
inline constexpr int kGlowPicture = 106;
inline constexpr int kBackgroundPicture = 103;
inline constexpr int kCreditsLogoPicture = 105;
inline constexpr int kSceneLogoPicture = 107;
inline constexpr int kShowPictures[] = {kGlyphSheetPicture, kGlowPicture, kBackgroundPicture, kCreditsLogoPicture,
                                        kSceneLogoPicture};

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
