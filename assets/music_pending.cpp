// Silence until the music player lands.
#include "assets/music.h"

int InitMusic() { return 1; }
int PlayMusic(const ResourceBlock* block) { return block == nullptr ? 1 : 1; }
void ShutdownMusic() {}
