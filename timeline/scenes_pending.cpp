// The scenes and flashes before the show is built: they draw nothing and the
// credits end at once. Replaced scene by scene as the show lands.
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"

int CreditsScene() { return 1; }
void DrawCreditsPage() {}
int LogoScene() { return 1; }
int SetupParticleScene() { return 0; }
int ParticleScene() { return 0; }
