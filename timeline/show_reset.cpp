/*
 * Runs each unit's own reset and selects the system clock last, so a caller wanting manual ticks
 * must switch after ResetShow returns.
 */
#include "timeline/show_reset.h"

#include "assets/asset_loader.h"
#include "base/tick_source.h"
#include "particles/random_sequence.h"
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

void ResetShow() {
    ResetSequencer();
    ResetFaders();
    ResetCreditsScene();
    ResetLogoScene();
    ResetParticleScene();
    ResetRandomSequence();
    ResetAssets();
    UseSystemTickSource();
}
