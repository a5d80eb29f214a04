/*
 * Scales the show's picture into another framebuffer, with black where it does not reach.
 * ScaleShowPicture fits the picture, clears the bars and leaves the rest to CopyPicture, which
 * picks between a nearest blit, the one-pass quad, an enlarged copy filtered to the place, and a
 * plain linear blit. The framebuffer calls come from the show picture's table, so a scaler has to
 * be dropped while that picture is still open.
 */
#include "platform/desktop/picture_scaling.h"

#include "platform/picture_fit.h"
#include "platform/sdl/show_picture.h"

namespace {

void DeleteColourFramebuffer(GLuint* framebuffer, GLuint* colour) {
    const FramebufferCalls& gl = ShowPictureCalls();
    if (*framebuffer != 0) gl.deleteFramebuffers(1, framebuffer);
    if (*colour != 0) gl.deleteRenderbuffers(1, colour);
    *framebuffer = 0;
    *colour = 0;
}

// 1 with the enlarged picture ready for the factor, else 0 (then the copy goes straight).
int EnsureEnlarged(PictureScaler* scaler, int32_t factor) {
    // The enlarged copy is kept between frames and made again only for another factor. Its size
    // also comes from the picture's, so a picture of another size needs the scaler dropped first.
    if (scaler->enlargedFactor == factor && scaler->enlargedFramebuffer != 0) return 1;
    DropPictureScaler(scaler);
    if (MakeColourFramebuffer(ShowPictureWidth() * factor, ShowPictureHeight() * factor, &scaler->enlargedFramebuffer,
                              &scaler->enlargedColour) != 0) {
        return 0;
    }
    scaler->enlargedFactor = factor;
    return 1;
}

void CopyPicture(PictureScaler* scaler, GLuint target, const PictureRect& to) {
    const FramebufferCalls& gl = ShowPictureCalls();
    const GLint w = ShowPictureWidth();
    const GLint h = ShowPictureHeight();
    const int32_t factor = WholeScaleFactor(w, h, to.width, to.height);
    // A place of 1280 x 960 for a 640 x 480 picture is whole at factor 2, and nearest sampling
    // gives even blocks; 1440 x 1080 is 2.25 times the picture and cannot be whole.
    const bool whole = factor >= 1 && to.width == w * factor && to.height == h * factor;
    GLint from = static_cast<GLint>(ShowPictureFramebuffer());
    GLint fromWidth = w, fromHeight = h;
    GLenum filter = GL_LINEAR;
    if (whole && scaler->scaling != Scaling::kSmooth) {
        filter = GL_NEAREST;
    } else if (scaler->scaling == Scaling::kSharp && factor >= 1) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, ShowPictureFramebuffer());
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        if (DrawSharpQuad(&scaler->sharp, to, factor)) return;
    }
    // Reached for the sharp scaling when the quad could not be drawn. If the enlarged copy cannot
    // be made either, the linear blit below runs straight from the picture.
    if (filter == GL_LINEAR && scaler->scaling == Scaling::kSharp && factor >= 1 && EnsureEnlarged(scaler, factor)) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, ShowPictureFramebuffer());
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, scaler->enlargedFramebuffer);
        gl.blitFramebuffer(0, 0, w, h, 0, 0, w * factor, h * factor, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = static_cast<GLint>(scaler->enlargedFramebuffer);
        fromWidth = w * factor;
        fromHeight = h * factor;
    }
    // Both bindings are set again here, as making or filling the enlarged copy moved them.
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(from));
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    gl.blitFramebuffer(0, 0, fromWidth, fromHeight, to.x, to.y, to.x + to.width, to.y + to.height,
                       GL_COLOR_BUFFER_BIT, filter);
}

// Black in the bound framebuffer where the picture does not land: the bands
// above and below, then those left and right of it. Needs the scissor test
// off; leaves it off with the scissor box as it was.
void ClearAround(const PictureRect& to, int32_t width, int32_t height) {
    if (to.width == width && to.height == height) return;
    glEnable(GL_SCISSOR_TEST);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // For a place of 1440 x 1080 at x 240 in 1920 x 1080 the first two bars have no height and are
    // skipped; the others cover x 0 to 240 and 1680 to 1920.
    const PictureRect bars[] = {
        {0, 0, width, to.y},
        {0, to.y + to.height, width, height - to.y - to.height},
        {0, to.y, to.x, to.height},
        {to.x + to.width, to.y, width - to.x - to.width, to.height},
    };
    for (const PictureRect& bar : bars) {
        if (bar.width <= 0 || bar.height <= 0) continue;
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glScissor(box[0], box[1], box[2], box[3]);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

int MakeColourFramebuffer(int32_t width, int32_t height, unsigned* framebuffer, unsigned* colour) {
    const FramebufferCalls& gl = ShowPictureCalls();
    // An empty table means that no framebuffer picture is open.
    if (gl.genFramebuffers == nullptr) return 1;
    GLuint made = 0, storage = 0;
    gl.genFramebuffers(1, &made);
    gl.bindFramebuffer(GL_FRAMEBUFFER, made);
    gl.genRenderbuffers(1, &storage);
    gl.bindRenderbuffer(GL_RENDERBUFFER, storage);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, storage);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DeleteColourFramebuffer(&made, &storage);
        return 1;
    }
    *framebuffer = made;
    *colour = storage;
    return 0;
}

void ScaleShowPicture(PictureScaler* scaler, unsigned framebuffer, int32_t width, int32_t height) {
    if (scaler == nullptr || ShowPictureFramebuffer() == 0) return;
    const PictureRect to = FitPicture(ShowPictureWidth(), ShowPictureHeight(), width, height, scaler->scaling);
    // The clear and the copies obey the scissor box: off while they run.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    ShowPictureCalls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ClearAround(to, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    // An empty place is left out, which also keeps DrawSharpQuad from dividing by zero.
    if (to.width > 0 && to.height > 0) CopyPicture(scaler, framebuffer, to);
    // The copies leave another framebuffer bound for reading.
    ShowPictureCalls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void DropPictureScaler(PictureScaler* scaler) {
    if (scaler == nullptr) return;
    // Without a framebuffer picture the calls table is empty, so the names are only forgotten, not
    // deleted.
    if (ShowPictureFramebuffer() != 0) {
        DeleteColourFramebuffer(&scaler->enlargedFramebuffer, &scaler->enlargedColour);
        DropSharpQuad(&scaler->sharp);
    }
    scaler->enlargedFramebuffer = 0;
    scaler->enlargedColour = 0;
    scaler->enlargedFactor = 0;
}
