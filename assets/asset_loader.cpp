#include "assets/asset_loader.h"

#include <cstdlib>

#include "assets/asset_preparation.h"
#include "assets/music.h"
#include "assets/picture.h"
#include "assets/resource_table.h"
#include "assets/resources.h"

ShowAssets assets = {};

namespace {

// LoadPicture and, when it succeeds, ConvertToRGB (whose result nothing
// needs): done while the display opened when start-up prepared it, else here.
// 0, or 1 when the picture failed.
int LoadRGBPicture(int id, PixelImage* image) {
    int loaded = 0;
    if (TakePreparedPicture(id, image, &loaded) == 0) return loaded != 0 ? 0 : 1;
    if (LoadPicture(id, image) == nullptr) return 1;
    ConvertToRGB(image);
    return 0;
}

// The picture lives on only as a texture: its RGB block goes as soon as the
// texture exists. Leaves the new texture bound.
int LoadTexture(int id, uint32_t* texture) {
    PixelImage image = {0, 0, nullptr, 0};
    if (LoadRGBPicture(id, &image) != 0) return 1;
    *texture = CreateTexture(&image);
    std::free(image.pixels);
    image.pixels = nullptr;
    return 0;
}

}  // namespace

// Stops at the first picture that fails: what was made stays, nothing after
// it is made, and the music does not start. A missing or refused module is no
// failure: the show then runs in silence.
int LoadAssets() {
    if (LoadTexture(kGlyphSheetPicture, &assets.textFont.texture) != 0) return 1;
    BuildFont(&assets.textFont);
    SetActiveFont(&assets.textFont);

    if (LoadTexture(kGlowPicture, &assets.particleTexture) != 0) return 1;
    if (LoadTexture(kBackgroundPicture, &assets.backgroundTexture) != 0) return 1;

    if (LoadRGBPicture(kCreditsLogoPicture, &assets.creditsLogo) != 0) return 1;
    CreateBitmapTexture(&assets.creditsLogo);
    if (LoadRGBPicture(kSceneLogoPicture, &assets.sceneLogo) != 0) return 1;
    CreateBitmapTexture(&assets.sceneLogo);

    // Copied and opened while the display opened when start-up prepared it, else here.
    MusicRenderer* prepared = nullptr;
    if (TakePreparedMusic(&assets.musicBlock, &prepared) == 0) {
        PlayPreparedMusic(&assets.musicBlock, prepared);
        return 0;
    }
    LoadResourceBlock(&assets.musicBlock, kMusicModule, kResourceTypeRCDATA);
    PlayMusic(&assets.musicBlock);
    return 0;
}

void ResetAssets() {
    if (ActiveFont() == &assets.textFont) SetActiveFont(nullptr);
    std::free(assets.creditsLogo.pixels);
    std::free(assets.sceneLogo.pixels);
    std::free(assets.musicBlock.data);
    assets = {};
}
