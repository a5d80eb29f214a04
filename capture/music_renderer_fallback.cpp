// Silence for a build that has no module player yet: weak definitions, which
// the player's own (in assets/) replace as soon as it is linked in.
#include "assets/music_renderer.h"

__attribute__((weak)) MusicRenderer* OpenMusicRenderer(const void*, uint32_t, int32_t) { return nullptr; }
__attribute__((weak)) size_t RenderMusic(MusicRenderer*, int16_t*, size_t) { return 0; }
__attribute__((weak)) void CloseMusicRenderer(MusicRenderer*) {}
