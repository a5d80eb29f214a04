// Any bytes through DecodePicture, then the RGB conversion the loader applies:
// either a complete picture of the size the header gives, or a clean failure
// with the image cleared; the copy is always freed.
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "assets/picture.h"
#include "assets/pixel_image.h"

namespace {

// The decoder allocates what the header asks for: a header may ask for up to
// 65500 x 65500 pixels (17 GB) with a few dozen bytes. That is the allocator's
// limit, not a decoding fault, so such inputs are skipped. Above a megapixel
// (the intro's largest picture has an eighth of one) a damaged kilobyte still
// decodes, through the instrumented library, for tens of seconds and crowds
// out everything else, so the limit is the one libjpeg-turbo's own fuzzers use.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;

bool AsksForTooMuch(const uint8_t* data, size_t size) {
    tjhandle peek = tjInitDecompress();
    if (peek == nullptr) return true;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const bool tooMuch = tjDecompressHeader3(peek, data, static_cast<unsigned long>(size), &width, &height,
                                             &subsampling, &colourspace) == 0 &&
                         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels;
    tjDestroy(peek);
    return tooMuch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > UINT32_MAX || AsksForTooMuch(data, size)) return 0;
    void* block = std::malloc(size);
    if (block == nullptr) return 0;
    std::memcpy(block, data, size);

    PixelImage image = {1, 1, nullptr, 0};
    void* pixels = DecodePicture(block, static_cast<uint32_t>(size), &image);
    if (pixels == nullptr) {
        if (image.width != 0 || image.height != 0 || image.pixels != nullptr) std::abort();
        return 0;
    }
    if (image.pixels != pixels || image.width <= 0 || image.height <= 0) std::abort();
    // Every byte of the block is the picture's: the sanitizer sees a short block.
    const auto* bytes = static_cast<const volatile uint8_t*>(pixels);
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    (void)bytes[0];
    (void)bytes[count - 1];

    if (ConvertToRGB(&image) != 0) std::abort();
    const auto* rgb = static_cast<const volatile uint8_t*>(image.pixels);
    (void)rgb[static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3 - 1];
    std::free(image.pixels);
    return 0;
}
