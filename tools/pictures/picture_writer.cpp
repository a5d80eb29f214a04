/*
 * Turns canvases of floats into 8-bit image files. A caller makes a zeroed canvas, fills it
 * through pixel pointers and hands it to a writer, which converts it to a temporary byte array in
 * the same interleaved layout. The canvas itself is left unchanged, so it can be written more than
 * once. An unsupported channel count is refused before the path is opened.
 */
#include "picture_writer.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

unsigned char ToByte(float v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::vector<unsigned char> ToBytes(const Canvas& canvas) {
    std::vector<unsigned char> bytes(canvas.values.size());
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = ToByte(canvas.values[i]);
    return bytes;
}

}  // namespace

Canvas MakeCanvas(int width, int height, int channels) {
    return {width, height, channels, std::vector<float>(static_cast<size_t>(width * height * channels), 0.0f)};
}

// Points at the pixel's first channel, with no bounds check: in a 10-wide RGB canvas, (2, 1) is
// float 36. Resizing values invalidates the pointer.
float* CanvasPixel(Canvas& canvas, int x, int y) {
    return canvas.values.data() + static_cast<size_t>((y * canvas.width + x) * canvas.channels);
}

int WriteJpeg(const Canvas& canvas, const std::string& path, JpegKind kind, int quality, int subsampling) {
    if (canvas.channels != 3) return 1;
    const std::vector<unsigned char> bytes = ToBytes(canvas);
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) return 1;
    // Starting from null lets TurboJPEG allocate the output itself, so it must be released with
    // tjFree, on failure too.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int flags = TJFLAG_ACCURATEDCT | (kind == JpegKind::Progressive ? TJFLAG_PROGRESSIVE : 0);
    int result = tjCompress2(handle, bytes.data(), canvas.width, canvas.width * 3, canvas.height, TJPF_RGB, &jpeg,
                             &jpegSize, subsampling, quality, flags);
    if (result == 0) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            result = 1;
        } else {
            if (std::fwrite(jpeg, 1, jpegSize, file) != jpegSize) result = 1;
            // Buffered bytes may reach the disk only at the close, so a failure here counts as a
            // failed write.
            if (std::fclose(file) != 0) result = 1;
        }
    }
    tjFree(jpeg);
    tjDestroy(handle);
    if (result == 0) std::printf("%s: %lu bytes\n", path.c_str(), jpegSize);
    return result == 0 ? 0 : 1;
}

int WritePng(const Canvas& canvas, const std::string& path) {
    if (canvas.channels != 3 && canvas.channels != 4) return 1;
    const std::vector<unsigned char> bytes = ToBytes(canvas);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // A libpng error in any later call jumps back here, so this branch cleans up for them all;
    // bytes is built earlier, so the jump skips no destructor.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return 1;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width), static_cast<png_uint_32>(canvas.height), 8,
                 canvas.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No time chunk: the same generator run gives the same bytes.
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y) {
        png_write_row(png, bytes.data() + static_cast<size_t>(y * canvas.width * canvas.channels));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::printf("%s\n", path.c_str());
    return 0;
}
