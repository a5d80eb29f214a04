#include "assets/asset_loader.h"

#include <cstdlib>

#include "assets/music.h"
#include "assets/picture.h"
#include "assets/resource_table.h"
#include "assets/resources.h"

ShowAssets assets = {};

namespace {

constexpr int kBackgroundPicture = 103;
constexpr int kGlyphSheetPicture = 104;
constexpr int kCreditsLogoPicture = 105;
constexpr int kGlowPicture = 106;
constexpr int kSceneLogoPicture = 107;

// The picture lives on only as a texture: its RGB block goes as soon as the
// texture exists. Leaves the new texture bound.
int LoadTexture(int id, uint32_t* texture) {
    PixelImage image = {0, 0, nullptr, 0};
    if (LoadPicture(id, &image) == nullptr) return 1;
    ConvertToRGB(&image);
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

    if (LoadPicture(kCreditsLogoPicture, &assets.creditsLogo) == nullptr) return 1;
    ConvertToRGB(&assets.creditsLogo);
    CreateBitmapTexture(&assets.creditsLogo);
    if (LoadPicture(kSceneLogoPicture, &assets.sceneLogo) == nullptr) return 1;
    ConvertToRGB(&assets.sceneLogo);
    CreateBitmapTexture(&assets.sceneLogo);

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
