// The show's music: a tracker module played from memory on the default audio
// device at 44100 Hz, repeating for as long as the show runs.
#pragma once

#include <cstdint>

#include "assets/resource_block.h"

struct MusicRenderer;

// The device's rate, and the rate the module is rendered at.
inline constexpr int32_t kMusicOutputRate = 44100;

// 0 when the audio output runs; 1 when the audio subsystem or device cannot be opened.
int InitMusic();

// 0 when the module was loaded and started; 1 for an empty block or a refused module.
int PlayMusic(const ResourceBlock* block);

// PlayMusic with the player already opened from the block's bytes at
// kMusicOutputRate (null when it refused them); the player is the music's
// from here on, whatever the result.
int PlayPreparedMusic(const ResourceBlock* block, MusicRenderer* renderer);

// Releases the module and the audio device; safe whatever state music is in.
void ShutdownMusic();

// The bytes the player was handed for the module now loaded; null data and
// size 0 while no module is loaded.
struct MusicSource {
    const void* data;
    uint32_t size;
};
MusicSource CurrentMusicSource();

// 1 while InitMusic's audio device is open.
int IsMusicDeviceOpen();
