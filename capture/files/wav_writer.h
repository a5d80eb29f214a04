// A 16-bit stereo PCM WAV file written in one pass. The header is written
// first with the sizes of the data promised, and FinishWav (or TrimWav) makes
// it tell the truth about what the file really holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The most 16-bit stereo sample frames a WAV's 32-bit sizes can describe.
constexpr uint64_t kMaxWavSampleFrames = (0xFFFFFFFFull - 36) / 4;

struct WavFile {
    std::FILE* file;
    uint32_t sampleRate;
    uint64_t framesWritten;  // stereo sample frames
};

// 0, the header written at the start of the open, empty file `fd` (which the
// record now owns and closes); 1 when it cannot be, with errno set.
int CreateWav(WavFile* wav, int fd, uint32_t sampleRate);

// 0, or 1 when the data cannot be written (errno says why: EFBIG beyond
// kMaxWavSampleFrames).
int WriteWavFrames(WavFile* wav, const int16_t* samples, size_t frames);

// Makes the header describe everything written so far and pushes it all to the
// file, so that another reader sees a complete WAV. 0, or 1.
int FlushWav(WavFile* wav);

// Cuts the data to `frames` sample frames (no more than written) and rewrites
// the header to match. 0, or 1.
int TrimWav(WavFile* wav, uint64_t frames);

// Rewrites the header for everything written and closes the file. 0, or 1.
int FinishWav(WavFile* wav);

