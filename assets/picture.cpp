/*
 * Turns a JPEG held in memory into a malloc'd block of four-byte pixels. LoadPicture copies a
 * resource and passes the copy on; DecodePicture checks the header, then decodes at full size.
 * Each call makes and destroys its own decoder, so calls share no state here.
 */
#include "assets/picture.h"

#include <turbojpeg.h>

#include <cstdlib>

#include "assets/resources.h"

namespace {

// Three colour components: a greyscale, CMYK or YCCK picture is refused.
bool HasThreeComponents(int subsampling, int colourspace) {
    if (subsampling == TJSAMP_GRAY) return false;
    return colourspace == TJCS_YCbCr || colourspace == TJCS_RGB;
}

}  // namespace

void* DecodePicture(void* block, uint32_t size, PixelImage* image) {
    if (image == nullptr) {
        std::free(block);
        return nullptr;
    }
    *image = {0, 0, nullptr, 0};
    if (block == nullptr || size == 0) {
        std::free(block);
        return nullptr;
    }
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) {
        std::free(block);
        return nullptr;
    }
    const auto* jpeg = static_cast<const unsigned char*>(block);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(decoder, jpeg, size, &width, &height, &subsampling, &colourspace) == 0 &&
        HasThreeComponents(subsampling, colourspace) && width > 0 && height > 0) {
        // Widened before multiplying, so the product is not formed in int: 640 by 480 gives
        // 1,228,800 bytes, with rows of 2,560 and no padding.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        void* pixels = std::malloc(bytes);
        if (pixels != nullptr) {
            image->width = width;
            image->height = height;
            image->pixels = pixels;
            // A warning means the picture is damaged (for example cut short, the
            // rest filled with grey): such a picture is a failure, not a picture.
            const int result = tjDecompress2(decoder, jpeg, size, static_cast<unsigned char*>(pixels), width,
                                             width * 4, height, TJPF_BGRX, TJFLAG_STOPONWARNING);
            // The error code is read from the decoder, so this must come before tjDestroy.
            if (result != 0 || tjGetErrorCode(decoder) == TJERR_WARNING) {
                std::free(pixels);
                *image = {0, 0, nullptr, 0};
            }
        }
    }
    tjDestroy(decoder);
    std::free(block);
    // Null unless the decode succeeded, since each failure leaves the record cleared.
    return image->pixels;
}

void* LoadPicture(int id, PixelImage* image) {
    // Returns before DecodePicture can clear the record, so the caller's values survive.
    if (id == 0 || image == nullptr) return nullptr;
    const ResourceBlock copy = LoadResourceCopy(id);
    if (copy.data == nullptr) return nullptr;
    return DecodePicture(copy.data, copy.size, image);
}
