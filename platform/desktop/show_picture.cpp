/*
 * Holds the picture the show draws into. Where the driver offers framebuffer objects it is an
 * RGBA8 colour and a 16-bit depth renderbuffer; elsewhere the back buffer stands in and the
 * framebuffer name stays 0, which is how callers tell the two apart. Opening needs a current GL
 * context, and the other calls work on the one static state it fills.
 */
#include "platform/sdl/show_picture.h"

#include <SDL.h>

#include "platform/desktop/back_buffer_picture.h"

namespace {

struct ShowPictureState {
    FramebufferCalls calls;
    GLuint framebuffer;
    GLuint colourBuffer;
    GLuint depthBuffer;
    int32_t width;
    int32_t height;
};

ShowPictureState picture = {};

}  // namespace

int OpenShowPicture(int32_t width, int32_t height) {
    CloseShowPicture();
    if (!FramebufferObjectsOffered()) {
        if (OpenBackBufferPicture(width, height) != 0) return 1;
        picture.width = width;
        picture.height = height;
        return 0;
    }
    if (LoadFramebufferCalls(&picture.calls) != 0) {
        // Some calls may have been found; the table is emptied so that no half-filled one is left
        // for callers.
        picture = {};
        SDL_SetError("the GL driver has no framebuffer objects");
        return 1;
    }
    picture.width = width;
    picture.height = height;
    const FramebufferCalls& gl = picture.calls;
    gl.genFramebuffers(1, &picture.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    gl.genRenderbuffers(1, &picture.colourBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, picture.colourBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture.colourBuffer);
    gl.genRenderbuffers(1, &picture.depthBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, picture.depthBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, picture.depthBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        CloseShowPicture();
        // Set after the close, so that this message is the one left for the caller to print.
        SDL_SetError("the show's framebuffer object is incomplete");
        return 1;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return 0;
}

void BindShowPicture() {
    if (BackBufferPictureOpen()) SelectBackBufferDrawable();
    if (picture.framebuffer == 0) return;
    picture.calls.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
}

void ReadShowPicture(uint8_t* pixels) {
    if (BackBufferPictureOpen()) ReadBackBufferPicture(pixels);
    // The buffer needs width x height x 4 bytes: 1228800 for 640 x 480.
    if (picture.framebuffer == 0 || pixels == nullptr) return;
    // RGBA is what the picture holds, so the driver copies rather than converts.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void CloseShowPicture() {
    CloseBackBufferPicture();
    const FramebufferCalls& gl = picture.calls;
    if (gl.bindFramebuffer != nullptr && picture.framebuffer != 0) gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    // Names still 0 were never made, so closing works after an opening that stopped halfway and on
    // a picture already closed.
    if (picture.framebuffer != 0) gl.deleteFramebuffers(1, &picture.framebuffer);
    if (picture.colourBuffer != 0) gl.deleteRenderbuffers(1, &picture.colourBuffer);
    if (picture.depthBuffer != 0) gl.deleteRenderbuffers(1, &picture.depthBuffer);
    // Empties the calls table too: whatever was made through ShowPictureCalls must be deleted
    // before this.
    picture = {};
}

int32_t ShowPictureWidth() { return picture.width; }
int32_t ShowPictureHeight() { return picture.height; }
unsigned ShowPictureFramebuffer() { return picture.framebuffer; }
// The colour lives in a renderbuffer, which cannot be sampled, so there is no texture to give.
unsigned ShowPictureTexture() { return 0; }
const FramebufferCalls& ShowPictureCalls() { return picture.calls; }
