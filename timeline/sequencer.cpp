#include "timeline/sequencer.h"

#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"

namespace {

struct SequencerState {
    int sceneIndex;
};

SequencerState sequencer = {};

}  // namespace

int StartTimeline() {
    StartCreditsFader();
    return 0;
}

int RunTimeline() {
    switch (sequencer.sceneIndex) {
        case 0:
            if (CreditsScene() == 0) return 0;
            // The index moves first; the logo flash and the particle set-up happen in
            // this same frame, so the next frame is already the logo scene's.
            sequencer.sceneIndex = 1;
            StartLogoFader();
            return SetupParticleScene();
        case 1: {
            const int result = LogoScene();
            if (result != 0) sequencer.sceneIndex = 2;
            return result;
        }
        case 2: {
            const int result = ParticleScene();
            if (result != 0) sequencer.sceneIndex = 3;
            return result;
        }
        default:
            return 1;
    }
}

int CurrentSceneIndex() { return sequencer.sceneIndex; }

void ResetSequencer() { sequencer = {}; }
