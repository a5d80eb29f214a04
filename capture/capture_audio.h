// The capture's sound: the show's module rendered from its start, offline.
#pragma once

#include <cstdint>

#include "capture/files/wav_writer.h"
#include "capture/progress.h"

// Exactly `frames` sample frames of the music into the WAV; silence when the
// program carries no module or the player refuses it. 0 (also when a stop
// signal cut it short), or 1 when the file cannot be written (errno says why).
// Progress goes to standard error as for the frames. The last `fadeFrames`
// sample frames fade out to silence (0: none).
int RenderCaptureAudio(WavFile* wav, uint64_t frames, uint64_t fadeFrames);
