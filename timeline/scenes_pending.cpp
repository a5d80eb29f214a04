// The scenes and flashes before the show is built: they draw nothing and the
// credits end at once. Replaced scene by scene as the show lands.
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"

int StartFader(ColourFader* fader) { return fader == nullptr ? 1 : 0; }
int DrawFader(ColourFader*, void (*)()) { return 1; }
int StartCreditsFader() { return 0; }
int StartLogoFader() { return 0; }
int CreditsScene() { return 1; }
void DrawCreditsPage() {}
int LogoScene() { return 1; }
int SetupParticleScene() { return 0; }
int ParticleScene() { return 0; }
