#include "timeline/colour_fader.h"

#include <GL/gl.h>

#include "render/saved_state.h"

namespace {

constexpr uint32_t kStepInterval = 40;

struct FaderState {
    ColourFader creditsFader;
    ColourFader logoFader;
};

FaderState faders = {};

// Every flash starts from black, whatever the previous one ended on.
void LoadPreset(ColourFader* fader, float red, float green, float blue, float alpha, uint32_t duration) {
    for (float& c : fader->colour) c = 0.0f;
    fader->target[0] = red;
    fader->target[1] = green;
    fader->target[2] = blue;
    fader->alpha = alpha;
    fader->duration = duration;
}

}  // namespace

int StartFader(ColourFader* fader) {
    if (fader == nullptr) return 1;
    // A restarted flash keeps the running step timer, so its first step may come
    // on its very first frame.
    if (fader->started == 0) StartTimer(&fader->stepTimer, kStepInterval);
    // The phase timer falls due at the midpoint and its age measures the flash.
    StartTimer(&fader->phaseTimer, fader->duration / 2);
    fader->started = 1;
    // n steps in all, so n / 2 of them carry the colour to the target.
    const double steps = static_cast<double>(fader->duration / fader->stepTimer.interval);
    for (int i = 0; i < 3; ++i) {
        const double span = static_cast<double>(fader->target[i]) - static_cast<double>(fader->colour[i]);
        fader->delta[i] = static_cast<float>(2.0 * span / steps);
    }
    return 0;
}

int DrawFader(ColourFader* fader, void (*content)()) {
    // Finished before anything else: no step and nothing drawn on this frame.
    if (TimerAge(&fader->phaseTimer) >= fader->duration) return 1;

    if (TimerDue(&fader->stepTimer)) {
        TimerRestart(&fader->stepTimer);
        const float sign = TimerDue(&fader->phaseTimer) ? -1.0f : 1.0f;
        for (int i = 0; i < 3; ++i) fader->colour[i] += sign * fader->delta[i];
    }

    glPushMatrix();
    // The current colour and the texture state, the 2D enable included, are put
    // back; depth writes, blending and the shade model set below outlive the call.
    const SavedCurrent current = SaveCurrent();
    const SavedTexturing texturing = SaveTexturing();
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glShadeModel(GL_SMOOTH);
    glColor4f(fader->colour[0], fader->colour[1], fader->colour[2], fader->alpha);
    if (content != nullptr) {
        content();
    } else {
        // At the scene's distance of 15 plus this 1 the quad covers the whole view.
        glDisable(GL_TEXTURE_2D);
        glTranslatef(0.0f, 0.0f, -1.0f);
        glBegin(GL_QUADS);
        glVertex3f(10.0f, 15.0f, 0.0f);
        glVertex3f(-10.0f, 15.0f, 0.0f);
        glVertex3f(-10.0f, -15.0f, 0.0f);
        glVertex3f(10.0f, -15.0f, 0.0f);
        glEnd();
    }
    glDepthMask(GL_TRUE);
    RestoreTexturing(texturing);
    RestoreCurrent(current);
    glPopMatrix();
    return 0;
}

int StartCreditsFader() {
    // Blue aims past 1 so the text is saturated blue for most of the flash.
    LoadPreset(&faders.creditsFader, 0.8f, 0.8f, 3.0f, 0.25f, kCreditsFlashDuration);
    StartFader(&faders.creditsFader);
    return 0;
}

int StartLogoFader() {
    LoadPreset(&faders.logoFader, 0.5f, 1.0f, 0.5f, 0.3f, kLogoFlashDuration);
    StartFader(&faders.logoFader);
    return 0;
}

ColourFader* CreditsFader() { return &faders.creditsFader; }

ColourFader* LogoFader() { return &faders.logoFader; }

void ResetFaders() { faders = {}; }
