// The show's picture in the browser: WebGL 1 has no blit, so the picture is a
// texture the present step can draw from, attached to a
// framebuffer object with a 16-bit depth buffer, 640x480 like the desktop's.
// WebGL has the framebuffer calls themselves, no lookup needed.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/sdl/show_picture.h"

#include <GL/gl.h>
#include <SDL.h>

namespace {

struct ShowPictureState {
    FramebufferCalls calls;
    GLuint framebuffer;
    GLuint colourTexture;
    GLuint depthBuffer;
    int32_t width;
    int32_t height;
};

ShowPictureState picture = {};

}  // namespace

int OpenShowPicture(int32_t width, int32_t height) {
    CloseShowPicture();
    // WebGL has every call but the blit, which the present step does without.
    picture.calls = {glGenFramebuffers, glBindFramebuffer, glDeleteFramebuffers, glGenRenderbuffers,
                     glBindRenderbuffer, glDeleteRenderbuffers, glRenderbufferStorage, glFramebufferRenderbuffer,
                     glCheckFramebufferStatus, nullptr};
    picture.width = width;
    picture.height = height;
    const FramebufferCalls& gl = picture.calls;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &picture.colourTexture);
    glBindTexture(GL_TEXTURE_2D, picture.colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Nearest texels: the present step enlarges by a whole factor only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    gl.genFramebuffers(1, &picture.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.colourTexture, 0);
    gl.genRenderbuffers(1, &picture.depthBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, picture.depthBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, picture.depthBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        CloseShowPicture();
        SDL_SetError("the show's framebuffer object is incomplete");
        return 1;
    }
    return 0;
}

void BindShowPicture() {
    if (picture.framebuffer == 0) return;
    picture.calls.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
}

void ReadShowPicture(uint8_t* pixels) {
    if (picture.framebuffer == 0 || pixels == nullptr) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void CloseShowPicture() {
    const FramebufferCalls& gl = picture.calls;
    if (gl.bindFramebuffer != nullptr && picture.framebuffer != 0) gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (picture.framebuffer != 0) gl.deleteFramebuffers(1, &picture.framebuffer);
    if (picture.colourTexture != 0) glDeleteTextures(1, &picture.colourTexture);
    if (picture.depthBuffer != 0) gl.deleteRenderbuffers(1, &picture.depthBuffer);
    picture = {};
}

int32_t ShowPictureWidth() { return picture.width; }
int32_t ShowPictureHeight() { return picture.height; }
unsigned ShowPictureFramebuffer() { return picture.framebuffer; }
unsigned ShowPictureTexture() { return picture.colourTexture; }
const FramebufferCalls& ShowPictureCalls() { return picture.calls; }
