/*
 * Turns a frame in memory into a complete PNG and puts it on disk. EncodePng filters the rows into
 * one buffer, deflates that buffer into a second one and frames the result as chunks; the two file
 * functions call it first, then create the output file, write the bytes and commit or discard.
 * Both buffers belong to the encoder and are overwritten by the next call, so an encoder must be
 * opened first and used by one thread at a time.
 */
#include "capture/files/png_writer.h"

#include <libdeflate.h>

#include <cerrno>
#include <cstring>

#include "capture/files/output_file.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kFilterUp = 2;
constexpr size_t kChunkOverhead = 12;  // length, type, CRC
constexpr size_t kHeaderBytes = sizeof kSignature + kChunkOverhead + 13;
constexpr size_t kEndBytes = kChunkOverhead;

void PutBigEndian(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// A chunk whose `length` data bytes already stand at out + 8: its length, its
// type and, after the data, the CRC of type and data. The bytes it took.
size_t FinishChunk(uint8_t* out, const char type[4], size_t length) {
    PutBigEndian(out, static_cast<uint32_t>(length));
    std::memcpy(out + 4, type, 4);
    // Runs after the type is copied in, since it reads those 4 bytes too; the length field stays
    // out of the sum.
    const uint32_t crc = libdeflate_crc32(0, out + 4, length + 4);
    PutBigEndian(out + 8 + length, crc);
    return length + kChunkOverhead;
}

// Row y of the picture (top row first) as RGB with its filter byte: each byte
// less the one above it.
void FilterRow(const uint8_t* pixels, const FrameLayout& layout, int32_t y, uint8_t* out) {
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bytesPerPixel);
    const auto row = [&](int32_t r) {
        // With 4 rows stored bottom first, picture row 0 is memory row 3 and row 1 is memory row
        // 2, so the row above lies later in memory.
        const int32_t from = layout.bottomRowFirst ? layout.height - 1 - r : r;
        return pixels + static_cast<size_t>(from) * rowBytes;
    };
    const uint8_t* here = row(y);
    out[0] = kFilterUp;
    uint8_t* to = out + 1;
    const size_t width = static_cast<size_t>(layout.width);
    // The up filter takes the row above the first as zeros, so the first row's bytes go in
    // unchanged and nothing outside the picture is read.
    if (y == 0) {
        if (layout.bytesPerPixel == 3) {
            std::memcpy(to, here, width * 3);
            return;
        }
        for (size_t x = 0; x < width; ++x) {
            to[x * 3] = here[x * 4];
            to[x * 3 + 1] = here[x * 4 + 1];
            to[x * 3 + 2] = here[x * 4 + 2];
        }
        return;
    }
    const uint8_t* above = row(y - 1);
    if (layout.bytesPerPixel == 3) {
        // The difference wraps modulo 256: 5 below a 10 is stored as 251, and a reader adding 10
        // gets 261, which is 5 again.
        for (size_t i = 0; i < width * 3; ++i) to[i] = static_cast<uint8_t>(here[i] - above[i]);
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        to[x * 3] = static_cast<uint8_t>(here[x * 4] - above[x * 4]);
        to[x * 3 + 1] = static_cast<uint8_t>(here[x * 4 + 1] - above[x * 4 + 1]);
        to[x * 3 + 2] = static_cast<uint8_t>(here[x * 4 + 2] - above[x * 4 + 2]);
    }
}

int WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // At most 1 GiB at a time: Windows' C library counts in an unsigned int.
        const unsigned int chunk = size < (1u << 30) ? static_cast<unsigned int>(size) : (1u << 30);
        // Cleared so that an old errno is not reported as this failure's cause; if the write fails
        // and sets none, EIO stands in.
        errno = 0;
        if (WriteRecord(fd, data, chunk) != 0) return errno != 0 ? errno : EIO;
        data += chunk;
        size -= chunk;
    }
    return 0;
}

}  // namespace

int OpenPngEncoder(PngEncoder* encoder) {
    if (encoder == nullptr) return 1;
    encoder->compressor = libdeflate_alloc_compressor(kPngCompressionLevel);
    return encoder->compressor != nullptr ? 0 : 1;
}

void ClosePngEncoder(PngEncoder* encoder) {
    if (encoder == nullptr) return;
    if (encoder->compressor != nullptr) libdeflate_free_compressor(encoder->compressor);
    // With the pointer null, a second close frees nothing and EncodePng returns 0 until the
    // encoder is opened again.
    encoder->compressor = nullptr;
    encoder->filtered = {};
    encoder->compressed = {};
}

size_t EncodePng(PngEncoder* encoder, const uint8_t* pixels, const FrameLayout& layout) {
    if (encoder == nullptr || encoder->compressor == nullptr || pixels == nullptr) return 0;
    if (layout.width <= 0 || layout.height <= 0 || layout.width > 65536 || layout.height > 65536) return 0;
    if (layout.bytesPerPixel != 3 && layout.bytesPerPixel != 4) return 0;
    const size_t filteredRow = static_cast<size_t>(layout.width) * 3 + 1;
    encoder->filtered.resize(filteredRow * static_cast<size_t>(layout.height));
    for (int32_t y = 0; y < layout.height; ++y) {
        FilterRow(pixels, layout, y, encoder->filtered.data() + static_cast<size_t>(y) * filteredRow);
    }
    const size_t bound = libdeflate_zlib_compress_bound(encoder->compressor, encoder->filtered.size());
    // Room for the worst case, 33 + 12 + bound + 12 bytes: the signature and three chunks fit even
    // when the pixels do not compress.
    encoder->compressed.resize(kHeaderBytes + kChunkOverhead + bound + kEndBytes);
    uint8_t* out = encoder->compressed.data();

    std::memcpy(out, kSignature, sizeof kSignature);
    size_t at = sizeof kSignature;
    uint8_t* header = out + at + 8;
    PutBigEndian(header, static_cast<uint32_t>(layout.width));
    PutBigEndian(header + 4, static_cast<uint32_t>(layout.height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filters
    header[12] = 0;  // not interlaced
    at += FinishChunk(out + at, "IHDR", 13);

    const size_t deflated = libdeflate_zlib_compress(encoder->compressor, encoder->filtered.data(),
                                                     encoder->filtered.size(), out + at + 8, bound);
    // libdeflate gives 0 when the output does not fit; the other limit is PNG's largest chunk
    // length, 2^31-1.
    if (deflated == 0 || deflated > 0x7FFFFFFF) return 0;
    at += FinishChunk(out + at, "IDAT", deflated);
    at += FinishChunk(out + at, "IEND", 0);
    // The file ends here, but the vector may be longer, so writers must use this size and not
    // compressed.size().
    return at;
}

namespace {

// The encoded frame into the new file, which takes its name when complete.
int WriteEncoded(OutputFile* output, const PngEncoder& encoder, size_t size) {
    const int error = WriteAll(output->fd, encoder.compressed.data(), size);
    if (error != 0) {
        DiscardOutputFile(output);
        return error;
    }
    // CommitOutputFile discards the file itself when it fails, so just the write error above needs
    // a discard here.
    return CommitOutputFile(output);
}

}  // namespace

int WritePngFile(PngEncoder* encoder, const char* path, const uint8_t* pixels, const FrameLayout& layout) {
    if (path == nullptr) return EINVAL;
    // Encoded before the output file is created, so a refused layout leaves the folder untouched.
    const size_t size = EncodePng(encoder, pixels, layout);
    if (size == 0) return EINVAL;
    OutputFile output;
    const int error = CreateOutputFile(&output, path);
    return error != 0 ? error : WriteEncoded(&output, *encoder, size);
}

int WritePngFileAt(PngEncoder* encoder, int directoryFd, const char* name, const uint8_t* pixels,
                   const FrameLayout& layout) {
    if (name == nullptr) return EINVAL;
    const size_t size = EncodePng(encoder, pixels, layout);
    if (size == 0) return EINVAL;
    OutputFile output;
    const int error = CreateOutputFileAt(&output, directoryFd, name);
    return error != 0 ? error : WriteEncoded(&output, *encoder, size);
}
