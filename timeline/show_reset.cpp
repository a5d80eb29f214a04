#include "timeline/show_reset.h"

#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

void ResetShow() {
    SetTimelineHooks(nullptr);
    ResetFaders();
    ResetCreditsScene();
    ResetLogoScene();
    ResetParticleScene();
}
