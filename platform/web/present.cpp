// Presenting in the browser: the canvas's drawing buffer is made the picture
// enlarged by the largest whole factor that fits the canvas's place on the
// page (in device pixels), and the picture is drawn into it with nearest
// texels; the page's style then fits the canvas into the browser window,
// 4:3 kept, black around, filtering linearly: the desktop's sharp scaling.
// The browser shows the buffer when the animation frame's callback returns,
// once per refresh, so there is no swap and no pacing to do here.
#include "platform/sdl/present.h"

#include <GL/gl.h>
#include <SDL.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/picture_fit.h"
#include "platform/sdl/show_picture.h"

namespace {

struct PresentState {
    Scaling scaling;
    int32_t factor;  // the drawing buffer is factor times the picture
};

PresentState present = {};

constexpr const char* kCanvas = "#canvas";

// The whole factor for the canvas's place on the page, at least 1: below 1x
// the browser scales the picture down itself.
int32_t FactorForPage() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return 1;
    const double ratio = emscripten_get_device_pixel_ratio();
    const auto width = static_cast<int32_t>(std::lround(cssWidth * ratio));
    const auto height = static_cast<int32_t>(std::lround(cssHeight * ratio));
    if (present.scaling == Scaling::kSmooth) return 1;
    const int32_t factor = WholeScaleFactor(ShowPictureWidth(), ShowPictureHeight(), width, height);
    return factor < 1 ? 1 : factor;
}

// One textured quad over the whole drawing buffer through the fixed-function
// emulation, every state it touches put back.
void DrawPictureQuad(int32_t width, int32_t height) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLfloat colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, ShowPictureTexture());
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const GLint corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        glTexCoord2i(c[0], c[1]);
        glVertex2i(2 * c[0] - 1, 2 * c[1] - 1);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glColor4fv(colour);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!texturing) glDisable(GL_TEXTURE_2D);
    if (blend) glEnable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
}

}  // namespace

void StartPresenting(Scaling scaling, int, int) {
    present.scaling = scaling;
    present.factor = 0;
}

void PresentPicture(SDL_Window* window) {
    if (window == nullptr || ShowPictureFramebuffer() == 0) return;
    const int32_t factor = FactorForPage();
    const int32_t width = ShowPictureWidth() * factor, height = ShowPictureHeight() * factor;
    if (factor != present.factor) {
        emscripten_set_canvas_element_size(kCanvas, width, height);
        present.factor = factor;
    }
    ShowPictureCalls().bindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawPictureQuad(width, height);
    BindShowPicture();
}

void StopPresenting() { present = {}; }
