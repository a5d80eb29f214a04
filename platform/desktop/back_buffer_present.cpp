#include "platform/desktop/back_buffer_present.h"

#include <GL/gl.h>
#include <SDL.h>

#include "platform/desktop/back_buffer_picture.h"
#include "platform/picture_fit.h"

namespace {

// The sharp scaling's first half, the picture enlarged by a whole factor with
// nearest sampling; made again when the factor changes.
struct BackBufferPresentState {
    GLuint enlarged;
    int32_t enlargedFactor;
    int32_t textureWidth;
    int32_t textureHeight;
};

BackBufferPresentState present = {};

// The texture's picture (from texel (1, 1), `width` x `height`) over the
// window's rectangle `to`, sampled with `filter`.
void DrawPictureQuad(GLuint texture, int32_t textureWidth, int32_t textureHeight, int32_t width, int32_t height,
                     const PictureRect& to, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const auto s0 = static_cast<GLfloat>(1.0 / textureWidth);
    const auto t0 = static_cast<GLfloat>(1.0 / textureHeight);
    const auto s1 = static_cast<GLfloat>((1.0 + width) / textureWidth);
    const auto t1 = static_cast<GLfloat>((1.0 + height) / textureHeight);
    const auto x0 = static_cast<GLfloat>(to.x), y0 = static_cast<GLfloat>(to.y);
    const auto x1 = static_cast<GLfloat>(to.x + to.width), y1 = static_cast<GLfloat>(to.y + to.height);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y1);
    glEnd();
}

// 1 with the enlarged texture ready for `factor`, else 0 (then the picture is
// scaled linearly in one step: the GL cannot hold a texture that large).
int EnsureEnlarged(int32_t width, int32_t height, int32_t factor) {
    if (present.enlarged != 0 && present.enlargedFactor == factor) return 1;
    StopBackBufferPresent();
    present.enlarged = MakeBorderedTexture(width * factor, height * factor, &present.textureWidth,
                                           &present.textureHeight);
    if (present.enlarged == 0) return 0;
    present.enlargedFactor = factor;
    return 1;
}

}  // namespace

void PresentBackBufferPicture(SDL_Window* window, Scaling scaling) {
    if (window == nullptr || !BackBufferPictureOpen()) return;
    const BackBufferTexture picture = TakeBackBufferPicture(window);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const PictureRect to = FitPicture(picture.width, picture.height, width, height, scaling);

    // Everything the show keeps between frames is put back by the pops.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLenum off[] = {GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_ALPHA_TEST,
                          GL_LIGHTING,     GL_FOG,   GL_DITHER,     GL_STENCIL_TEST};
    for (GLenum capability : off) glDisable(capability);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    const int32_t factor = WholeScaleFactor(picture.width, picture.height, to.width, to.height);
    const bool whole = factor >= 1 && to.width == picture.width * factor && to.height == picture.height * factor;
    GLint filter = GL_LINEAR;
    BackBufferTexture from = picture;
    if (whole && scaling != Scaling::kSmooth) {
        filter = GL_NEAREST;
    } else if (scaling == Scaling::kSharp && factor >= 1 && EnsureEnlarged(picture.width, picture.height, factor)) {
        // The whole-factor enlargement fits the window (the fitted size holds
        // it), so it is drawn in the corner and taken from there.
        const PictureRect corner = {0, 0, picture.width * factor, picture.height * factor};
        DrawPictureQuad(picture.name, picture.textureWidth, picture.textureHeight, picture.width, picture.height,
                        corner, GL_NEAREST);
        CopyIntoBorderedTexture(present.enlarged, corner.width, corner.height);
        from = {present.enlarged, present.textureWidth, present.textureHeight, corner.width, corner.height};
    }
    glClear(GL_COLOR_BUFFER_BIT);
    if (to.width > 0 && to.height > 0) {
        DrawPictureQuad(from.name, from.textureWidth, from.textureHeight, from.width, from.height, to, filter);
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

void StopBackBufferPresent() {
    if (present.enlarged != 0) glDeleteTextures(1, &present.enlarged);
    present = {};
}
