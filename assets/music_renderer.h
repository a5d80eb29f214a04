// A tracker module rendered to 16-bit stereo PCM, repeating forever: what the
// audio device's callback plays live, and what the offline capture writes.
#pragma once

#include <cstddef>
#include <cstdint>

struct MusicRenderer;

// Null when the player refuses the bytes. The bytes are copied by the player.
MusicRenderer* OpenMusicRenderer(const void* data, uint32_t size, int32_t sampleRate);

// Renders `frames` stereo frames (2 x int16 each, interleaved) into `out`;
// returns the number rendered, which equals `frames` while the module repeats.
size_t RenderMusic(MusicRenderer* renderer, int16_t* out, size_t frames);

// How long one pass of the module lasts, from its start to where it goes
// round again; 0 for a null renderer.
double MusicPassSeconds(const MusicRenderer* renderer);

void CloseMusicRenderer(MusicRenderer* renderer);
