#include "timeline/particle_scene.h"

#include <GL/gl.h>

#include <algorithm>

#include "assets/asset_loader.h"
#include "assets/pixel_image.h"
#include "base/tick_timer.h"
#include "particles/morph.h"
#include "particles/point_set.h"
#include "particles/shape_generators.h"
#include "particles/word_mark.h"
#include "render/screen_quad.h"

namespace {

constexpr int kWordMarkShape = 6;
constexpr float kSpriteSize = 0.4f;
constexpr uint32_t kPulseInterval = 40;
constexpr float kPulseStep = 0.00025f;

// Zero but for the ring index.
ParticleSceneState BeforeSetup() {
    ParticleSceneState fresh = {};
    fresh.ringIndex = 1;
    return fresh;
}

ParticleSceneState particles = BeforeSetup();

// The step that turns the direction still moves the old way; the thresholds
// are compared in double precision.
void StepPulseAndRotation() {
    if (particles.pulseDirection == 1) {
        if (static_cast<double>(particles.pulse) < 0.002) particles.pulseDirection = 0;
        particles.pulse -= kPulseStep;
        particles.yAngle -= 1.0f;
    } else {
        if (static_cast<double>(particles.pulse) > 0.04) particles.pulseDirection = 1;
        particles.pulse += kPulseStep;
        particles.yAngle += 1.0f;
    }
    // Never wrapped: glRotatef takes any angle.
    particles.xAngle += 2.0f;
}

}  // namespace

int SetupParticleScene() {
    particles.xAngle = 0.0f;
    particles.yAngle = 0.0f;
    PointSet* ring = particles.ring;
    if (AllocPointSet(&ring[kWordMarkShape], kWordMarkPointCount) != 0) return 1;
    std::copy(wordMarkPoints.begin(), wordMarkPoints.end(), ring[kWordMarkShape].points);
    // A generator that fails leaves its shape empty; the morphs into and out of
    // it then show no particles.
    MakeRandomCloud(&ring[0], 289, 20);
    MakeSphere(&ring[1], 18, 17, 4.0f);
    MakeCylinder(&ring[2], 12, 12, 1.0f, 2.0f, 2.5f);
    MakeCircle(&ring[3], 288, 5.0f);
    MakePlaneGrid(&ring[4], 17, 17, 0.7f);
    MakeBoxGrid(&ring[5], 6, 8, 6, 0.7f);

    particles.morph.stepCount = kRingMorphSteps;
    particles.morph.texture = assets.particleTexture;
    particles.morph.spriteSize = kSpriteSize;
    if (StartMorph(&particles.morph, &ring[0], &ring[1]) != 0) return 1;
    StartTimer(&particles.pulseTimer, kPulseInterval);
    return 0;
}

int ParticleScene() {
    if (TimerDue(&particles.pulseTimer)) {
        TimerRestart(&particles.pulseTimer);
        StepPulseAndRotation();
    }

    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -15.0f);
    glRotatef(particles.xAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(particles.yAngle, 0.0f, 1.0f, 0.0f);

    // Placed in screen pixels, untouched by the rotation; drawn under the
    // blending the previous frame left, so it adds to the black frame.
    DrawBitmap(&assets.sceneLogo, 380, 170, 256, 128);
    // Cropped by the pulse on every side: the picture zooms in and out with it.
    // Leaves blending on with (GL_SRC_ALPHA, GL_ONE) and the depth test off.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawScreenQuad(assets.backgroundTexture, -particles.pulse, -particles.pulse);
    // Green and blue are clamped to 1 when drawn: the sprites keep their own
    // colours at half alpha. The sprites leave blending as the quad did.
    glColor4f(1.0f, 8.0f, 8.0f, 0.5f);
    if (DrawMorph(&particles.morph) != 0) {
        // The hold counts from the first frame on which the shape is reached.
        if (particles.finished == 0) StartTimer(&particles.holdTimer, kShapeHoldTime);
        particles.finished = 1;
    }

    if (particles.finished == 1 && TimerDue(&particles.holdTimer)) {
        particles.finished = 0;
        const int from = particles.ringIndex;
        const int to = from >= kWordMarkShape ? 0 : from + 1;
        if (StartMorph(&particles.morph, &particles.ring[from], &particles.ring[to]) != 0) {
            glPopMatrix();
            return 1;
        }
        particles.ringIndex = to;
    }
    glPopMatrix();
    return 0;
}

const ParticleSceneState& ParticleSceneView() { return particles; }

void ResetParticleScene() {
    for (PointSet& shape : particles.ring) FreePointSet(&shape);
    FreeMorph(&particles.morph);
    particles = BeforeSetup();
}
