#include "assets/asset_preparation.h"

#include <cstdlib>
#include <system_error>
#include <thread>

#include "assets/asset_loader.h"
#include "assets/music.h"
#include "assets/picture.h"
#include "assets/resource_table.h"
#include "assets/resources.h"

namespace {

constexpr int kPictureCount = static_cast<int>(sizeof kShowPictures / sizeof kShowPictures[0]);

struct PreparedPicture {
    int copied;  // 0: the resource could not be copied, and LoadPicture leaves the record as it was
    int loaded;
    PixelImage image;
};

// The worker writes the pictures and the module before it ends; the main
// thread reads them only after joining it.
struct AssetPreparationState {
    int started;  // started and not yet discarded
    int pictureTaken[kPictureCount];
    PreparedPicture pictures[kPictureCount];
    int musicTaken;
    ResourceBlock musicBlock;
    MusicRenderer* musicRenderer;
};

AssetPreparationState preparation = {};

// Joined on the way out of the process too: should it end while the worker
// runs (Xlib ends the program itself when the X server goes away), a thread
// left joinable would abort the exit.
struct PreparationWorker {
    std::thread thread;
    ~PreparationWorker() {
        if (thread.joinable()) thread.join();
    }
};

PreparationWorker worker;

void PreparePictures() {
    for (int i = 0; i < kPictureCount; ++i) {
        PreparedPicture& picture = preparation.pictures[i];
        const ResourceBlock copy = LoadResourceCopy(kShowPictures[i]);
        picture.copied = copy.data != nullptr ? 1 : 0;
        if (picture.copied == 0) continue;
        if (DecodePicture(copy.data, copy.size, &picture.image) == nullptr) continue;
        picture.loaded = 1;
        ConvertToRGB(&picture.image);
    }
}

void PrepareAssets() {
    PreparePictures();
    LoadResourceBlock(&preparation.musicBlock, kMusicModule, kResourceTypeRCDATA);
    if (preparation.musicBlock.data != nullptr) {
        preparation.musicRenderer =
            OpenMusicRenderer(preparation.musicBlock.data, preparation.musicBlock.size, kMusicOutputRate);
    }
}

void WaitForWorker() {
    if (worker.thread.joinable()) worker.thread.join();
}

}  // namespace

void StartAssetPreparation() {
    DiscardPreparedAssets();
    try {
        worker.thread = std::thread(PrepareAssets);
        preparation.started = 1;
    } catch (const std::system_error&) {
        // No thread to be had: the loader does it all, serially.
    }
}

int TakePreparedPicture(int id, PixelImage* image, int* loaded) {
    if (preparation.started == 0 || image == nullptr || loaded == nullptr) return 1;
    for (int i = 0; i < kPictureCount; ++i) {
        if (kShowPictures[i] != id || preparation.pictureTaken[i] != 0) continue;
        WaitForWorker();
        preparation.pictureTaken[i] = 1;
        PreparedPicture& picture = preparation.pictures[i];
        if (picture.copied != 0) *image = picture.image;
        *loaded = picture.loaded;
        picture.image = {0, 0, nullptr, 0};
        return 0;
    }
    return 1;
}

int TakePreparedMusic(ResourceBlock* block, MusicRenderer** renderer) {
    if (preparation.started == 0 || preparation.musicTaken != 0 || block == nullptr || renderer == nullptr) return 1;
    WaitForWorker();
    preparation.musicTaken = 1;
    *block = preparation.musicBlock;
    *renderer = preparation.musicRenderer;
    preparation.musicBlock = {nullptr, 0};
    preparation.musicRenderer = nullptr;
    return 0;
}

void DiscardPreparedAssets() {
    WaitForWorker();
    for (PreparedPicture& picture : preparation.pictures) std::free(picture.image.pixels);
    CloseMusicRenderer(preparation.musicRenderer);
    std::free(preparation.musicBlock.data);
    preparation = {};
}
