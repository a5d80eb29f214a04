#include "capture/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "capture/output_file.h"

namespace {

// The capture names the file and the cause itself (errno survives the jump):
// libpng's own "Write Error" lines would only repeat it less clearly.
void LeaveQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Kept apart from anything with a destructor: libpng leaves by longjmp on errors.
int EncodePng(std::FILE* file, const uint8_t* pixels, const FrameLayout& layout, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, LeaveQuietly, IgnoreWarning);
    if (png == nullptr) return 1;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 1;
    }
    png_init_io(png, file);
    // Run-length matching after the sub filter: on smooth gradients and black
    // bands it keeps most of what full deflate gains, at a fraction of the time.
    // Trying every filter on every row would cost more than it saves.
    png_set_compression_level(png, kPngCompressionLevel);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bytesPerPixel);
    for (int32_t y = 0; y < layout.height; ++y) {
        const int32_t from = layout.bottomRowFirst ? layout.height - 1 - y : y;
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(from) * rowBytes);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, layout.bytesPerPixel == 4 ? PNG_TRANSFORM_STRIP_FILLER_AFTER : PNG_TRANSFORM_IDENTITY,
                  nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int WritePngFile(const char* path, const uint8_t* pixels, const FrameLayout& layout) {
    if (path == nullptr || pixels == nullptr || layout.width <= 0 || layout.height <= 0 || layout.height > 8192) {
        return EINVAL;
    }
    if (layout.bytesPerPixel != 3 && layout.bytesPerPixel != 4) return EINVAL;
    OutputFile output;
    int error = CreateOutputFile(&output, path);
    if (error != 0) return error;
    // The stream has a descriptor of its own, so the output keeps the file to commit.
    const int streamFd = dup(output.fd);
    std::FILE* file = streamFd >= 0 ? fdopen(streamFd, "wb") : nullptr;
    if (file == nullptr) {
        error = errno;
        if (streamFd >= 0) close(streamFd);
        DiscardOutputFile(&output);
        return error;
    }
    png_bytep rows[8192];
    errno = 0;
    int failed = EncodePng(file, pixels, layout, rows);
    failed |= std::fflush(file) != 0 ? 1 : 0;
    failed |= std::ferror(file) != 0 ? 1 : 0;
    if (failed != 0) error = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error != 0) {
        DiscardOutputFile(&output);
        return error;
    }
    return CommitOutputFile(&output);
}
