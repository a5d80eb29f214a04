/*
 * Checks what DrawBillboard emits and the GL state it leaves, mostly by capturing its vertices in
 * GL feedback mode and once by reading the drawn pixels. The fixture supplies a texture with four
 * distinct quadrants and two records of three sprites: `morph` lies in front of the eye, `swarm`
 * about the origin to be moved and turned. The tests set the modelview matrix and the blending
 * they need before drawing, and the teardown puts these back.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "particles/billboard.h"
#include "particles/morph.h"
#include "support/gl_feedback.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"

namespace {

// A 2x2 texture whose quadrants tell the corners apart: red lower left, green
// lower right, blue upper right, white upper left.
GLuint MakeQuadrantTexture() {
    const unsigned char texels[] = {255, 0, 0, 0, 255, 0,      // bottom row: red, green
                                    255, 255, 255, 0, 0, 255};  // top row: white, blue
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // A row is two pixels of three bytes, 6 bytes in all. With the default alignment of 4, GL
    // would look for the second row at byte 8 instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter wants mipmaps, and without them the texture would be
    // incomplete. Nearest sampling also keeps the quadrants unmixed, so the pixel tests can expect
    // exactly 0 and 255.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

class BillboardTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        texture = MakeQuadrantTexture();
        morph.texture = texture;
        morph.spriteSize = 0.4f;
        ASSERT_EQ(AllocPointSet(&morph.current, 3), 0);
        // Negative z puts the sprites before the eye without moving the modelview matrix.
        morph.current.points[0] = {0.5f, -0.25f, -10.0f};
        morph.current.points[1] = {-1.0f, 1.0f, -12.0f};
        morph.current.points[2] = {2.0f, 0.0f, -8.0f};
        swarm = morph;
        // `swarm` takes the texture and the sprite size from `morph` but gets a point set of its
        // own, so that the teardown can free the two separately.
        swarm.current = {};
        ASSERT_EQ(AllocPointSet(&swarm.current, 3), 0);
        swarm.current.points[0] = {0.0f, 0.0f, 0.0f};
        swarm.current.points[1] = {1.0f, 0.5f, -1.0f};
        swarm.current.points[2] = {-1.0f, -0.5f, 1.0f};
    }
    void TearDown() override {
        FreePointSet(&morph.current);
        FreePointSet(&swarm.current);
        glDeleteTextures(1, &texture);
        // DrawBillboard leaves additive blending on, so switch and blend function go back to GL's
        // defaults here and do not reach a later test on the same context.
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The window position of an object-space point under the current matrices.
    static void Project(float x, float y, float z, double out[3]) {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // Yields window coordinates, the same space in which feedback reports vertices, so the two
        // can be compared directly.
        gluProject(x, y, z, model, projection, viewport, &out[0], &out[1], &out[2]);
    }

    // The four corners of one drawn sprite, from the two triangles of its fan.
    static std::vector<FeedbackVertex> Corners(const std::vector<FeedbackPrimitive>& drawn) {
        // Feedback reports a fan of four vertices as the triangles 0, 1, 2 and 0, 2, 3, so the
        // fourth corner is the last vertex of the second. Any other shape gives an empty list,
        // which the callers' size checks catch.
        if (drawn.size() != 2 || drawn[0].vertices.size() != 3 || drawn[1].vertices.size() != 3) return {};
        return {drawn[0].vertices[0], drawn[0].vertices[1], drawn[0].vertices[2], drawn[1].vertices[2]};
    }

    GLuint texture = 0;
    Morph morph = {};
    Morph swarm = {};  // the same sprites about the origin, for turning
};

TEST_F(BillboardTest, UnderTheIdentityTheCornersAreOffsetAlongXAndY) {
    const Point3 p = morph.current.points[0];
    // The sprite size is the distance from the centre to each side, not the full width. Around
    // (0.5, -0.25) the corners run from (0.1, -0.65) to (0.9, 0.15).
    const float h = 0.4f;
    const struct {
        float x, y, s, t;
    } expected[] = {
        {p.x - h, p.y - h, 0, 0}, {p.x + h, p.y - h, 1, 0}, {p.x + h, p.y + h, 1, 1}, {p.x - h, p.y + h, 0, 1}};
    const auto drawn = CaptureFeedback([&] { DrawBillboard(&morph, 0); });
    const auto corners = Corners(drawn);
    ASSERT_EQ(corners.size(), 4u) << "one fan of four vertices";
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        double w[3];
        Project(expected[k].x, expected[k].y, p.z, w);
        EXPECT_NEAR(corners[k].x, w[0], 1e-3);
        EXPECT_NEAR(corners[k].y, w[1], 1e-3);
        EXPECT_NEAR(corners[k].z, w[2], 1e-5);
        // Texture coordinates are compared exactly, since corners are given as plain 0 or 1; the
        // projected positions above need a tolerance.
        EXPECT_EQ(corners[k].s, expected[k].s);
        EXPECT_EQ(corners[k].t, expected[k].t);
    }
}

TEST_F(BillboardTest, TurnedAboutZTheSpriteStaysUprightWithItsTextureTheRightWayUp) {
    // The turn carries the centre from (0.5, -0.25) to (0.25, 0.5). Corners offset along the
    // object's own x and y would turn with it and make the lower edge vertical, so the level edges
    // below show that the offsets follow the screen.
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    const auto corners = Corners(CaptureFeedback([&] { DrawBillboard(&morph, 0); }));
    ASSERT_EQ(corners.size(), 4u);
    // Lower left, lower right, upper right, upper left on the screen.
    EXPECT_NEAR(corners[0].y, corners[1].y, 1e-3);
    EXPECT_NEAR(corners[2].y, corners[3].y, 1e-3);
    EXPECT_NEAR(corners[0].x, corners[3].x, 1e-3);
    EXPECT_NEAR(corners[1].x, corners[2].x, 1e-3);
    // The signs rule out a mirrored or upside-down sprite, and the 5 pixels one too small to
    // sample.
    EXPECT_GT(corners[1].x, corners[0].x + 5);
    EXPECT_GT(corners[3].y, corners[0].y + 5);
    EXPECT_EQ(corners[0].s, 0.0f);
    EXPECT_EQ(corners[0].t, 0.0f);

    // The pixels agree: the red quadrant sits at the lower left, white at the upper left.
    glColor4f(1, 1, 1, 1);
    // Drawn a second time because feedback mode writes nothing to the frame.
    DrawBillboard(&morph, 0);
    const int left = static_cast<int>(corners[0].x), right = static_cast<int>(corners[1].x);
    const int bottom = static_cast<int>(corners[0].y), top = static_cast<int>(corners[3].y);
    // A quarter of the way in from each side is the middle of a quadrant, clear of the edges: for
    // a sprite 40 pixels wide the samples lie 10 pixels in.
    const int insetX = (right - left) / 4, insetY = (top - bottom) / 4;
    const Rgb lowerLeft = ReadPixel(left + insetX, bottom + insetY);
    const Rgb lowerRight = ReadPixel(right - insetX, bottom + insetY);
    const Rgb upperRight = ReadPixel(right - insetX, top - insetY);
    const Rgb upperLeft = ReadPixel(left + insetX, top - insetY);
    EXPECT_EQ(lowerLeft.r, 255);
    EXPECT_EQ(lowerLeft.g, 0);
    EXPECT_EQ(lowerLeft.b, 0);
    EXPECT_EQ(lowerRight.g, 255);
    EXPECT_EQ(lowerRight.r, 0);
    EXPECT_EQ(upperRight.b, 255);
    EXPECT_EQ(upperRight.r, 0);
    EXPECT_EQ(upperLeft.r, 255);
    EXPECT_EQ(upperLeft.g, 255);
    EXPECT_EQ(upperLeft.b, 255);
}

TEST_F(BillboardTest, WithBackFaceCullingEverySpriteIsDrawnWhateverTheRotation) {
    // With culling off, all the counts below would come out right even for sprites facing away.
    ASSERT_TRUE(glIsEnabled(GL_CULL_FACE));
    // Feedback does report culling: a clockwise fan drawn the same way is dropped.
    const auto clockwise = CaptureFeedback([] {
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(-1, -1, -10);
        glVertex3f(-1, 1, -10);
        glVertex3f(1, 1, -10);
        glVertex3f(1, -1, -10);
        glEnd();
    });
    ASSERT_TRUE(clockwise.empty());

    const struct {
        float angle, x, y, z;
    } rotations[] = {
        {0, 0, 0, 1},     {90, 0, 0, 1}, {180, 0, 1, 0},   {180, 1, 0, 0}, {270, 0, 1, 0},
        {135, 1, 1, 0},   {45, 1, 2, 3}, {300, -1, 0, 2}, {91, 0, 1, 0},  {179, 1, 0, 1},
    };
    for (const auto& r : rotations) {
        SCOPED_TRACE(r.angle);
        glLoadIdentity();
        // Moving before turning keeps the swarm centred 15 units ahead of the eye. Its farthest
        // sprite is 1.5 from that centre, so whatever the rotation the depths stay between 13.5
        // and 16.5.
        glTranslatef(0, 0, -15);
        glRotatef(r.angle, r.x, r.y, r.z);
        const auto drawn = CaptureFeedback([&] {
            for (int i = 0; i < swarm.current.count; ++i) DrawBillboard(&swarm, i);
        });
        EXPECT_EQ(drawn.size(), 6u) << "two triangles per sprite, three sprites";
    }
}

TEST_F(BillboardTest, AnIndexOutsideTheSetDrawsNothingAndChangesNoState) {
    // This is the opposite of the blending and depth state that a drawn sprite leaves, and 0.25
    // and 0.75 are no corner's texture coordinates, so a change made before the index check would
    // show.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexCoord2f(0.25f, 0.75f);
    Morph* nothing = nullptr;
    // 3 is the first index past the three sprites. 0 would be valid, so it stands for the case of
    // a null record instead.
    for (int index : {3, -1, 1000, 0}) {
        SCOPED_TRACE(index);
        const Morph* record = index == 0 ? nothing : &morph;
        const auto drawn = CaptureFeedback([&] { DrawBillboard(record, index); });
        EXPECT_TRUE(drawn.empty());
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_ONE);
        glGetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(value, GL_ZERO);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(static_cast<GLuint>(value), texture);
        GLfloat st[4] = {};
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, st);
        EXPECT_EQ(st[0], 0.25f);
        EXPECT_EQ(st[1], 0.75f);
    }
    // The teardown does not touch the depth test, so it is switched off here.
    glDisable(GL_DEPTH_TEST);
}

TEST_F(BillboardTest, LeavesAdditiveBlendingOnAndTheDepthTestOffWhateverTheyWere) {
    const struct {
        bool blend, depth;
        GLenum src, dst;
    } before[] = {
        {false, false, GL_ONE, GL_ZERO},
        {true, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {false, true, GL_SRC_ALPHA, GL_ONE},
    };
    for (const auto& b : before) {
        if (b.blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
        if (b.depth) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
        glBlendFunc(b.src, b.dst);
        DrawBillboard(&morph, 1);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_SRC_ALPHA);
        glGetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(value, GL_ONE);
        // The sprite's texture stays bound after the call; no earlier binding is put back.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        EXPECT_EQ(static_cast<GLuint>(value), texture);
    }
}

}  // namespace
