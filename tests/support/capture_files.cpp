/*
 * Runs the program to its end for its exit code and error text, and reads captured PNG and WAV
 * files back into plain records for comparison. PNG decoding goes through libpng, while the WAV
 * header is picked out of the file's bytes at fixed offsets. No state is kept between calls.
 */
#include "support/capture_files.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

ProgramRun RunIntro(const std::vector<std::string>& args, const EnvChanges& env) {
    TempDir scratch;
    const std::string errorPath = (std::filesystem::path(scratch.path) / "stderr").string();
    ProgramRun run = {};
    run.exitCode = WaitIntro(StartIntro(args, errorPath, env));
    // Read only after the wait, when the text is complete, and before scratch is destroyed on
    // return and takes the file with it.
    run.errorText = ReadFileBytes(errorPath);
    return run;
}

namespace {

// Builds the value byte by byte, so host byte order and alignment don't matter: 44 AC 00 00 gives
// 0x44 + 0xAC * 256 = 44100. The casts keep a high top byte from being shifted into the sign of an
// int.
uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ReadPng(const std::string& path, PngImage* image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, so a jump back on an error still leaves it to be destroyed normally.
    std::vector<png_bytep> rows;
    // libpng reports errors by jumping back here. The image may then be partly filled, so its
    // contents count only after a true result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->colourType = png_get_color_type(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    // No conversion is requested, so rows keep the file's own layout: 640 pixels of 8-bit RGB take
    // 1920 bytes, with alpha 2560.
    const size_t rowBytes = png_get_rowbytes(png, info);
    image->rgb.assign(rowBytes * static_cast<size_t>(image->height), 0);
    rows.resize(static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) rows[static_cast<size_t>(y)] = image->rgb.data() + rowBytes * static_cast<size_t>(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

WavInfo ReadWavInfo(const std::string& path) {
    WavInfo info;
    const std::string bytes = ReadFileBytes(path);
    info.fileBytes = bytes.size();
    // The fixed offsets below reach byte 43. A shorter file reports only its size and stays not
    // well formed.
    if (bytes.size() < 44) return info;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    info.riffSize = Le32(p + 4);
    info.format = Le16(p + 20);
    info.channels = Le16(p + 22);
    info.sampleRate = Le32(p + 24);
    info.bitsPerSample = Le16(p + 34);
    info.dataBytes = Le32(p + 40);
    // A 16-byte fmt chunk starting at 20 puts the data tag at 36 and its length at 40. Other
    // layouts still get their numbers filled in, so check this flag first.
    info.wellFormed = std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVEfmt ", 8) == 0 && Le32(p + 16) == 16 &&
                      std::memcmp(p + 36, "data", 4) == 0;
    return info;
}

std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool FilesEqual(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    // Checked first because unreadable files read as empty, and two missing ones would otherwise
    // compare equal.
    if (!fa || !fb) return false;
    return ReadFileBytes(a) == ReadFileBytes(b);
}

std::string FramePathIn(const std::string& dir, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", index);
    return dir + name;
}
