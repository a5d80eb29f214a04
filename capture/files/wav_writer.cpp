/*
 * Writes a 16-bit stereo PCM WAV file whose length is not known in advance. CreateWav writes a
 * header for zero frames, WriteWavFrames appends samples and counts them, and FlushWav, TrimWav
 * and FinishWav rewrite the header from that count. WriteHeader leaves the stream just after the
 * header, so code that goes on appending must first seek back to the end.
 */
#include "capture/files/wav_writer.h"


#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kHeaderSize = 44;

void PutLe16(unsigned char* at, uint16_t value) {
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutLe32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// The canonical 44-byte header of a PCM file holding `frames` sample frames.
int WriteHeader(std::FILE* file, uint32_t sampleRate, uint64_t frames) {
    const auto dataBytes = static_cast<uint32_t>(frames * kChannels * (kBitsPerSample / 8));
    unsigned char header[kHeaderSize] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes, hence 44 - 8 = 36: 100 frames give 400
    // data bytes and 436 here.
    PutLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);  // PCM
    PutLe16(header + 22, kChannels);
    PutLe32(header + 24, sampleRate);
    PutLe32(header + 28, sampleRate * kChannels * (kBitsPerSample / 8));
    PutLe16(header + 32, kChannels * (kBitsPerSample / 8));
    PutLe16(header + 34, kBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataBytes);
    if (std::fseek(file, 0, SEEK_SET) != 0) return 1;
    return std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize ? 0 : 1;
}

}  // namespace

// Past the first check the descriptor belongs to this file: both later failures close it, so the
// caller must not.
int CreateWav(WavFile* wav, int fd, uint32_t sampleRate) {
    if (wav == nullptr || fd < 0) return 1;
    *wav = {};
    wav->file = fdopen(fd, "wb+");
    if (wav->file == nullptr) {
        // Closing may change errno, so fdopen's cause is kept for the caller.
        const int error = errno;
        CloseDescriptor(fd);
        errno = error;
        return 1;
    }
    wav->sampleRate = sampleRate;
    if (WriteHeader(wav->file, sampleRate, 0) != 0) {
        std::fclose(wav->file);
        wav->file = nullptr;
        return 1;
    }
    return 0;
}

int WriteWavFrames(WavFile* wav, const int16_t* samples, size_t frames) {
    if (wav == nullptr || wav->file == nullptr) return 1;
    // Checked before anything is written, so a call that would pass the limit adds no samples at
    // all.
    if (wav->framesWritten + frames > kMaxWavSampleFrames) {
        errno = EFBIG;
        return 1;
    }
    // The file is little-endian; so is every machine this builds for.
    unsigned char bytes[4096 * 4];
    size_t done = 0;
    while (done < frames) {
        const size_t chunk = frames - done < 4096 ? frames - done : 4096;
        for (size_t i = 0; i < chunk * kChannels; ++i) {
            // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
            const auto value = static_cast<uint16_t>(samples[done * kChannels + i]);
            PutLe16(bytes + 2 * i, value);
        }
        if (std::fwrite(bytes, 4, chunk, wav->file) != chunk) return 1;
        done += chunk;
    }
    wav->framesWritten += frames;
    return 0;
}

int FlushWav(WavFile* wav) {
    if (wav == nullptr || wav->file == nullptr) return 1;
    if (WriteHeader(wav->file, wav->sampleRate, wav->framesWritten) != 0) return 1;
    if (std::fseek(wav->file, 0, SEEK_END) != 0) return 1;
    return std::fflush(wav->file) == 0 ? 0 : 1;
}

int TrimWav(WavFile* wav, uint64_t frames) {
    if (wav == nullptr || wav->file == nullptr || frames > wav->framesWritten) return 1;
    // Bytes still in the stdio buffer must reach the file before the cut; flushed later, they
    // could land past the new end.
    if (std::fflush(wav->file) != 0) return 1;
    const auto size = static_cast<int64_t>(kHeaderSize + frames * kChannels * (kBitsPerSample / 8));
    const int error = ResizeFile(fileno(wav->file), size);
    if (error != 0) {
        errno = error;
        return 1;
    }
    wav->framesWritten = frames;
    if (WriteHeader(wav->file, wav->sampleRate, frames) != 0) return 1;
    if (std::fseek(wav->file, 0, SEEK_END) != 0) return 1;
    return std::fflush(wav->file) == 0 ? 0 : 1;
}

int FinishWav(WavFile* wav) {
    if (wav == nullptr || wav->file == nullptr) return 1;
    // Failures are gathered rather than returned at once, so that the stream is closed even when
    // the header cannot be written.
    int failed = WriteHeader(wav->file, wav->sampleRate, wav->framesWritten);
    failed |= std::fflush(wav->file) != 0 ? 1 : 0;
    failed |= std::fclose(wav->file) != 0 ? 1 : 0;
    wav->file = nullptr;
    return failed;
}
