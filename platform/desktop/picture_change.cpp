#include "platform/desktop/picture_change.h"

#include <cstring>

#include "platform/sdl/show_picture.h"

namespace {

// 1 when the two pictures differ in red, green or blue anywhere: the alpha
// carries nothing and never reaches the screen. Compared a block of pixels at
// a time, which the compiler turns into wide instructions.
int ColoursDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    constexpr uint8_t kColourBytes[4] = {0xff, 0xff, 0xff, 0x00};
    uint32_t mask = 0;
    std::memcpy(&mask, kColourBytes, sizeof mask);
    constexpr size_t kBlock = 64;
    const size_t pixels = a.size() / 4;
    for (size_t start = 0; start < pixels; start += kBlock) {
        const size_t count = pixels - start < kBlock ? pixels - start : kBlock;
        uint32_t x[kBlock], y[kBlock];
        std::memcpy(x, a.data() + start * 4, count * 4);
        std::memcpy(y, b.data() + start * 4, count * 4);
        uint32_t differ = 0;
        for (size_t i = 0; i < count; ++i) differ |= (x[i] ^ y[i]) & mask;
        if (differ != 0) return 1;
    }
    return 0;
}

}  // namespace

int ShowPictureChanged(PictureChange* change) {
    const size_t bytes = static_cast<size_t>(ShowPictureWidth()) * static_cast<size_t>(ShowPictureHeight()) * 4;
    if (bytes == 0) return 1;
    change->read.resize(bytes);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    ReadShowPicture(change->read.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (change->last.size() == bytes && !ColoursDiffer(change->last, change->read)) return 0;
    change->last.swap(change->read);
    return 1;
}
