#include "particles/billboard.h"

#include <GL/gl.h>

#include "particles/morph.h"

void DrawBillboard(const Morph* morph, int32_t index) {
    if (morph == nullptr || index < 0 || index >= morph->current.count) return;
    const Point3 p = morph->current.points[index];
    const float h = morph->spriteSize;

    // Column-major: the first two rows of the upper-left block are elements
    // 0, 4, 8 and 1, 5, 9, the viewer's right and up axes in model space when
    // that block is a rotation.
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);

    // Additive glow; sprites never hide one another. Neither setting is
    // restored: blending stays on with this function and the depth test off.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, morph->texture);
    glDisable(GL_DEPTH_TEST);

    // Lower left, lower right, upper right, upper left as the viewer sees them:
    // counter-clockwise, so back-face culling never removes a sprite.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(p.x - h * (m[0] + m[1]), p.y - h * (m[4] + m[5]), p.z - h * (m[8] + m[9]));
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(p.x + h * (m[0] - m[1]), p.y + h * (m[4] - m[5]), p.z + h * (m[8] - m[9]));
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(p.x + h * (m[0] + m[1]), p.y + h * (m[4] + m[5]), p.z + h * (m[8] + m[9]));
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(p.x - h * (m[0] - m[1]), p.y - h * (m[4] - m[5]), p.z - h * (m[8] - m[9]));
    glEnd();
}
