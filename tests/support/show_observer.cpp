/*
 * Copies the state of the scenes, faders and morph into a plain ShowState after a frame, and
 * compares two such copies. ObserveShow reads through the scenes' own accessors and rebases timer
 * starts on the show's start tick, so runs begun at different ticks can match. FirstDifference
 * then names what differs, with floats compared by their bytes.
 */
#include "support/show_observer.h"

#include <cstring>
#include <sstream>

#include "particles/morph.h"
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

namespace {

// A timer never started (all zero) reads the same in both runs.
uint32_t RelativeStart(const TickTimer& timer, uint32_t startTick) {
    if (timer.start == 0 && timer.interval == 0) return 0;
    // Unsigned subtraction stays right across the counter's wrap: a start at 16 in a show begun at
    // 0xFFFFFFF0 gives 32, the same as a start at 32 in a show begun at 0.
    return timer.start - startTick;
}

FaderView ViewFader(const ColourFader* fader, uint32_t startTick) {
    FaderView view = {};
    std::memcpy(view.colour, fader->colour, sizeof view.colour);
    std::memcpy(view.delta, fader->delta, sizeof view.delta);
    view.phaseStart = RelativeStart(fader->phaseTimer, startTick);
    view.stepStart = RelativeStart(fader->stepTimer, startTick);
    view.started = fader->started;
    return view;
}

// Bitwise, so that a different rounding on one path shows up.
bool Same(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Adds one label for each differing part, prefixed with the fader's name, and nothing when the two
// agree.
void CompareFader(std::ostringstream& out, const char* name, const FaderView& a, const FaderView& b) {
    if (!Same(a.colour, b.colour, sizeof a.colour)) out << name << " colour ";
    if (!Same(a.delta, b.delta, sizeof a.delta)) out << name << " delta ";
    if (a.phaseStart != b.phaseStart) out << name << " phase timer ";
    if (a.stepStart != b.stepStart) out << name << " step timer ";
    if (a.started != b.started) out << name << " started ";
}

}  // namespace

ShowState ObserveShow(uint32_t startTick, uint32_t showTime) {
    ShowState state = {};
    state.showTime = showTime;
    state.scene = CurrentSceneIndex();
    state.page = CreditsPageIndex();
    state.credits = ViewFader(CreditsFader(), startTick);
    state.logo = ViewFader(LogoFader(), startTick);
    state.backgroundAlpha = LogoBackgroundAlpha();
    const ParticleSceneState& particles = ParticleSceneView();
    state.ringIndex = particles.ringIndex;
    state.morphFinished = particles.finished;
    const Morph* morph = &particles.morph;
    state.stepsTaken = morph->stepsTaken;
    state.morphStepStart = RelativeStart(morph->stepTimer, startTick);
    // Only the addresses of the shapes are kept, so they compare between runs only while the
    // shapes stay at the same place in memory.
    state.morphSource = morph->source;
    state.morphTarget = morph->target;
    if (morph->current.points != nullptr) {
        // The points are read as one run of floats, three to a point, so 100 points give 300
        // values. This relies on x, y and z lying together without padding. With no points, the
        // swarm stays empty.
        const float* first = &morph->current.points[0].x;
        state.swarm.assign(first, first + 3 * static_cast<size_t>(morph->current.count));
    }
    state.pulse = particles.pulse;
    state.pulseFalling = particles.pulseDirection;
    state.xAngle = particles.xAngle;
    state.yAngle = particles.yAngle;
    return state;
}

// Goes through all the fields rather than stopping at the first mismatch, and lists each label
// followed by a space. showTime is not compared. A field added to ShowState needs its own line
// here to be noticed.
std::string FirstDifference(const ShowState& a, const ShowState& b) {
    std::ostringstream out;
    if (a.scene != b.scene) out << "scene ";
    if (a.page != b.page) out << "page ";
    CompareFader(out, "credits", a.credits, b.credits);
    CompareFader(out, "logo", a.logo, b.logo);
    if (!Same(&a.backgroundAlpha, &b.backgroundAlpha, sizeof(float))) out << "background alpha ";
    if (a.ringIndex != b.ringIndex) out << "ring index ";
    if (a.morphFinished != b.morphFinished) out << "morph finished ";
    if (a.stepsTaken != b.stepsTaken) out << "morph steps ";
    if (a.morphStepStart != b.morphStepStart) out << "morph timer ";
    if (a.morphSource != b.morphSource || a.morphTarget != b.morphTarget) out << "morph shapes ";
    // The sizes are compared first because Same reads a's length from both buffers. The empty
    // check keeps a possibly null data() away from memcmp.
    if (a.swarm.size() != b.swarm.size() ||
        (!a.swarm.empty() && !Same(a.swarm.data(), b.swarm.data(), a.swarm.size() * sizeof(float)))) {
        out << "swarm ";
    }
    if (!Same(&a.pulse, &b.pulse, sizeof(float))) out << "pulse ";
    if (a.pulseFalling != b.pulseFalling) out << "pulse direction ";
    if (!Same(&a.xAngle, &b.xAngle, sizeof(float)) || !Same(&a.yAngle, &b.yAngle, sizeof(float))) out << "angles ";
    return out.str();
}
