#include "timeline/sequencer.h"

#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"

namespace {

constexpr TimelineHooks kShowScenes = {
    StartCreditsFader, CreditsScene, StartLogoFader, SetupParticleScene, LogoScene, ParticleScene,
};

struct SequencerState {
    int sceneIndex;
    TimelineHooks scenes;
};

SequencerState sequencer = {0, kShowScenes};

}  // namespace

int StartTimeline() {
    sequencer.scenes.startCreditsFader();
    return 0;
}

int RunTimeline() {
    switch (sequencer.sceneIndex) {
        case 0:
            if (sequencer.scenes.creditsScene() == 0) return 0;
            // The index moves first; the logo flash and the particle set-up happen in
            // this same frame, so the next frame is already the logo scene's.
            sequencer.sceneIndex = 1;
            sequencer.scenes.startLogoFader();
            return sequencer.scenes.setupParticleScene();
        case 1: {
            const int result = sequencer.scenes.logoScene();
            if (result != 0) sequencer.sceneIndex = 2;
            return result;
        }
        case 2: {
            const int result = sequencer.scenes.particleScene();
            if (result != 0) sequencer.sceneIndex = 3;
            return result;
        }
        default:
            return 1;
    }
}

int CurrentSceneIndex() { return sequencer.sceneIndex; }

void SetTimelineHooks(const TimelineHooks* hooks) {
    sequencer.sceneIndex = 0;
    sequencer.scenes = hooks != nullptr ? *hooks : kShowScenes;
}
