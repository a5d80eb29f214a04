#include "particles/morph.h"

#include <GL/gl.h>

#include <cstring>

#include "particles/billboard.h"
#include "render/saved_state.h"

namespace {

constexpr int32_t kDefaultStepCount = 300;

}  // namespace

int StartMorph(Morph* morph, const PointSet* source, const PointSet* target) {
    if (morph == nullptr || source == nullptr || target == nullptr) return 1;
    morph->source = source;
    morph->target = target;
    morph->stepsTaken = 0;
    if (morph->stepCount == 0) morph->stepCount = kDefaultStepCount;
    StartTimer(&morph->stepTimer, kMorphStepInterval);

    const int32_t n = source->count > target->count ? source->count : target->count;
    if (morph->current.points != nullptr) FreePointSet(&morph->current);
    if (morph->delta.points != nullptr) FreePointSet(&morph->delta);
    if (AllocPointSet(&morph->current, n) != 0 || AllocPointSet(&morph->delta, n) != 0) {
        FreeMorph(morph);
        return 1;
    }

    if (source->count > 0) {
        std::memcpy(morph->current.points, source->points, static_cast<size_t>(source->count) * sizeof(Point3));
    }
    // The step is computed once; the swarm then walks by adding it, so it ends
    // on the target only within 32-bit rounding.
    const int32_t paired = source->count < target->count ? source->count : target->count;
    const auto steps = static_cast<float>(morph->stepCount);
    for (int32_t i = 0; i < paired; ++i) {
        const Point3& s = source->points[i];
        const Point3& t = target->points[i];
        morph->delta.points[i] = {(t.x - s.x) / steps, (t.y - s.y) / steps, (t.z - s.z) / steps};
    }
    return 0;
}

int DrawMorph(Morph* morph) {
    bool steps = false;
    if (TimerDue(&morph->stepTimer) != 0 && morph->stepsTaken < morph->stepCount) {
        TimerRestart(&morph->stepTimer);
        ++morph->stepsTaken;
        steps = true;
    }

    const bool sprites = morph->texture != 0;
    // Restores the current colour and texture coordinate, the texture binding and
    // the texture enable; blending and the depth test set by the sprites outlive it.
    const SavedCurrent savedCurrent = SaveCurrent();
    const SavedTexturing texturing = SaveTexturing();
    if (!sprites) {
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_POINTS);
    }
    Point3* current = morph->current.points;
    const Point3* delta = morph->delta.points;
    for (int32_t i = 0; i < morph->current.count; ++i) {
        if (steps) {
            current[i].x += delta[i].x;
            current[i].y += delta[i].y;
            current[i].z += delta[i].z;
        }
        // Surplus points of the larger set and points that do not move have a
        // zero step: they stay hidden for the whole morph and its hold.
        if (delta[i].x == 0.0f && delta[i].y == 0.0f && delta[i].z == 0.0f) continue;
        if (sprites) {
            DrawBillboard(morph, i);
        } else {
            glVertex3f(current[i].x, current[i].y, current[i].z);
        }
    }
    if (!sprites) glEnd();
    RestoreTexturing(texturing);
    RestoreCurrent(savedCurrent);
    return morph->stepsTaken >= morph->stepCount ? 1 : 0;
}

void FreeMorph(Morph* morph) {
    if (morph == nullptr) return;
    if (morph->delta.points != nullptr) FreePointSet(&morph->delta);
    if (morph->current.points != nullptr) FreePointSet(&morph->current);
    morph->source = nullptr;
    morph->target = nullptr;
    morph->stepsTaken = 0;
    morph->stepCount = 0;
}
