/*
 * Redraws the current moment of each scene from the show's own state, batching glyphs and sprites
 * into two shared arrays that DrawArrays submits. DrawLogoFloor reuses DrawParticlesFloor for what
 * lies under its flash. The arrays are cleared before each batch but keep their capacity, so
 * repeated frames of one moment stop allocating. Callers need a current GL context with the matrix
 * mode at modelview.
 */
#include "bench/floor_frames.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include "base/display_settings.h"
#include "assets/asset_loader.h"
#include "assets/pixel_image.h"
#include "particles/morph.h"
#include "render/screen_quad.h"
#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"

namespace {

struct FloorLine {
    // Left edge in pixels, which centres the line on 320 at 12 pixels a glyph: "Intro Code" has 10
    // glyphs, 120 pixels, so it starts at 260.
    int x;
    int below;  // rows under the page's first line
    const char* text;
};

// The last credits page, the one with the most lines, as the scene lays it out.
constexpr FloorLine kLastPage[] = {
    {260, 0, "Intro Code"}, {302, 20, "qe7"},       {266, 60, "Intro GFX"},     {302, 80, "RUV"},
    {272, 100, "VormideX"}, {266, 140, "Intro MSX"}, {248, 160, "Velvet Nimra"},
};

// Scratch space for one batch at a time: two texture coordinates per vertex, beside two position
// floats for glyphs or three for sprites.
struct FloorState {
    std::vector<GLfloat> vertices;
    std::vector<GLfloat> texCoords;
};

FloorState floorState = {};

// `size` is the number of position floats per vertex, from which the vertex count follows: one
// sprite's 18 floats at size 3 make 6 vertices. GL reads straight from the vectors, so they must
// not change until glDrawArrays returns.
void DrawArrays(GLenum mode, GLint size) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(size, GL_FLOAT, 0, floorState.vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, floorState.texCoords.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(floorState.vertices.size() / static_cast<std::size_t>(size)));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void AddGlyph(double pen, double y, int code) {
    const int i = code - 32;
    const double column = i % 16, row = i / 16;
    const double s0 = column * 0.0625, s1 = s0 + 0.0625;
    const double t1 = 1.0 - row * 0.125, t0 = t1 - 0.125;
    const double corners[4][4] = {{s0, t0, 0, 0}, {s1, t0, 16, 0}, {s1, t1, 16, 16}, {s0, t1, 0, 16}};
    for (const auto& c : corners) {
        floorState.texCoords.push_back(static_cast<GLfloat>(c[0]));
        floorState.texCoords.push_back(static_cast<GLfloat>(c[1]));
        floorState.vertices.push_back(static_cast<GLfloat>(pen + c[2]));
        floorState.vertices.push_back(static_cast<GLfloat>(y + c[3]));
    }
}

// Every visible sprite of the swarm as two triangles of one array, split as a
// four-vertex fan is split.
void DrawSwarmFloor(const Morph* morph) {
    // Leaves blending on with (GL_SRC_ALPHA, GL_ONE) and the depth test off, as the sprites do.
    glPushAttrib(GL_CURRENT_BIT | GL_TEXTURE_BIT);
    GLfloat m[16] = {};
    // Read once for the whole swarm, so the scene's rotation must already be applied. Elements 0,
    // 4, 8 and 1, 5, 9 are the eye's right and up directions in object space; offsetting each
    // corner along them by h keeps the sprites facing the viewer.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, morph->texture);
    glDisable(GL_DEPTH_TEST);
    floorState.vertices.clear();
    floorState.texCoords.clear();
    const float h = morph->spriteSize;
    for (int32_t i = 0; i < morph->current.count; ++i) {
        const Point3& d = morph->delta.points[i];
        // A point whose delta is zero on all three axes gets no sprite.
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) continue;
        const Point3 p = morph->current.points[i];
        const GLfloat corner[4][5] = {
            {0, 0, p.x - h * (m[0] + m[1]), p.y - h * (m[4] + m[5]), p.z - h * (m[8] + m[9])},
            {1, 0, p.x + h * (m[0] - m[1]), p.y + h * (m[4] - m[5]), p.z + h * (m[8] - m[9])},
            {1, 1, p.x + h * (m[0] + m[1]), p.y + h * (m[4] + m[5]), p.z + h * (m[8] + m[9])},
            {0, 1, p.x - h * (m[0] - m[1]), p.y - h * (m[4] - m[5]), p.z - h * (m[8] - m[9])},
        };
        // Triangles 0-1-2 and 0-2-3 share the diagonal from corner 0 to corner 2. The first two
        // floats of a corner are its texture coordinates, the other three its position.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            floorState.texCoords.insert(floorState.texCoords.end(), corner[k], corner[k] + 2);
            floorState.vertices.insert(floorState.vertices.end(), corner[k] + 2, corner[k] + 5);
        }
    }
    if (!floorState.vertices.empty()) DrawArrays(GL_TRIANGLES, 3);
    glPopAttrib();
}

}  // namespace

void DrawCreditsFloor() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawBitmap(&assets.creditsLogo, 110, 120, 450, 150);

    const ColourFader* fader = CreditsFader();
    // Leaves blending on with (GL_ONE, GL_ONE) and smooth shading, as the flash does.
    glPushAttrib(GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glEnable(GL_BLEND);
    // Source and frame are summed unweighted, so black texels add nothing and the fader's alpha
    // has no effect on the colour.
    glBlendFunc(GL_ONE, GL_ONE);
    glShadeModel(GL_SMOOTH);
    glColor4f(fader->colour[0], fader->colour[1], fader->colour[2], fader->alpha);
    glBindTexture(GL_TEXTURE_2D, assets.textFont.texture);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per display pixel with y rising from the bottom, which is why lower lines subtract
    // from the base.
    glOrtho(0, kDisplaySettings.width, 0, kDisplaySettings.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    floorState.vertices.clear();
    floorState.texCoords.clear();
    // The table holds page index 4 alone; on other pages the arrays stay empty and no text is
    // drawn.
    if (CreditsPageIndex() == 4) {
        const int base = CreditsTextBase(kDisplaySettings.height);
        for (const FloorLine& line : kLastPage) {
            double pen = line.x;
            for (const char* c = line.text; *c != '\0'; ++c, pen += 12) AddGlyph(pen, base - line.below, *c);
        }
    }
    if (!floorState.vertices.empty()) DrawArrays(GL_QUADS, 2);
    // Each pop acts on the stack of the current mode, so the modelview matrix is restored before
    // switching to the projection.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void DrawParticlesFloor() {
    glPushMatrix();
    // Replaces the caller's matrix, so the call from DrawLogoFloor does not move back by 15 twice.
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -15.0f);
    glRotatef(ParticleSceneView().xAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(ParticleSceneView().yAngle, 0.0f, 1.0f, 0.0f);
    // The logo and the background are one draw each already.
    DrawBitmap(&assets.sceneLogo, 380, 170, 256, 128);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawScreenQuad(assets.backgroundTexture, -ParticleSceneView().pulse, -ParticleSceneView().pulse);
    // Components are clamped to 1 before rasterisation, so 8 draws as 1. The alpha of 0.5 halves
    // what a sprite adds under the GL_SRC_ALPHA blend.
    glColor4f(1.0f, 8.0f, 8.0f, 0.5f);
    DrawSwarmFloor(&ParticleSceneView().morph);
    glPopMatrix();
}

void DrawLogoFloor() {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -15.0f);
    const ColourFader* fader = LogoFader();
    if (TimerDue(&fader->phaseTimer)) {
        glColor4f(1.0f, 1.0f, 1.0f, LogoBackgroundAlpha());
        DrawScreenQuad(assets.backgroundTexture, 0.0f, 0.0f);
        DrawParticlesFloor();
    }
    // Tested apart from the timer's interval: once the timer is due but its age is still below the
    // duration, the flash is added over the swarm just drawn.
    if (TimerAge(&fader->phaseTimer) < fader->duration) {
        // Leaves blending on with (GL_ONE, GL_ONE) and smooth shading, as the flash does.
        glPushMatrix();
        glPushAttrib(GL_CURRENT_BIT | GL_TEXTURE_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glShadeModel(GL_SMOOTH);
        glColor4f(fader->colour[0], fader->colour[1], fader->colour[2], fader->alpha);
        // Undone by glPopAttrib below, since GL_TEXTURE_BIT also saves the texture enables.
        glDisable(GL_TEXTURE_2D);
        glTranslatef(0.0f, 0.0f, -1.0f);
        const GLfloat quad[] = {10, 15, 0, -10, 15, 0, -10, -15, 0, 10, -15, 0};
        glEnableClientState(GL_VERTEX_ARRAY);
        // GL keeps only the address of this local array, so it is drawn and disabled before the
        // block ends.
        glVertexPointer(3, GL_FLOAT, 0, quad);
        glDrawArrays(GL_QUADS, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopAttrib();
        glPopMatrix();
    }
    glPopMatrix();
}
