/*
 * Copies pixels back from GL into plain bytes, counts the lit ones and writes them out through
 * libpng. A GL context must be current for the reads, while CountLitPixels works on the copy
 * alone.
 */
#include "support/pixels.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>

Rgb ReadPixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

std::vector<unsigned char> ReadFrame() {
    std::vector<unsigned char> frame(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

int CountLitPixels(const std::vector<unsigned char>& frame) {
    int lit = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        if (frame[i] != 0 || frame[i + 1] != 0 || frame[i + 2] != 0) ++lit;
    }
    return lit;
}

bool SaveFramePng(const std::string& path) {
    const std::vector<unsigned char> frame = ReadFrame();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failed write still frees both structs and
    // closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 640, 480, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL gives the bottom row first and PNG wants the top one, so this starts at row 479, byte 479
    // * 1920 = 919680.
    for (int row = 479; row >= 0; --row) png_write_row(png, frame.data() + row * 640 * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}
