#include "timeline/logo_scene.h"

#include <GL/gl.h>

#include "assets/asset_loader.h"
#include "render/screen_quad.h"
#include "timeline/colour_fader.h"
#include "timeline/particle_scene.h"

namespace {

struct LogoSceneState {
    float backgroundAlpha;
};

LogoSceneState logo = {};

}  // namespace

int LogoScene() {
    // At 15 plus the fader's own 1 unit the flash quad covers the whole view.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -15.0f);

    ColourFader* fader = LogoFader();
    if (TimerDue(&fader->phaseTimer)) {
        // Read before DrawFader restarts the step timer, so the layer brightens
        // in lock-step with the falling flash.
        if (TimerDue(&fader->stepTimer)) logo.backgroundAlpha += 0.1f;
        glColor4f(1.0f, 1.0f, 1.0f, logo.backgroundAlpha);
        // Leaves blending on with (GL_SRC_ALPHA, GL_ONE) and the depth test off.
        DrawScreenQuad(assets.backgroundTexture, 0.0f, 0.0f);
        // Its own matrix; a failed ring step is retried by the particle scene itself.
        ParticleScene();
    }
    // Leaves blending on with (GL_ONE, GL_ONE), depth writes on, smooth shading.
    const int finished = DrawFader(fader, nullptr);
    glPopMatrix();
    return finished != 0 ? 1 : 0;
}

float LogoBackgroundAlpha() { return logo.backgroundAlpha; }

void ResetLogoScene() { logo = {}; }
