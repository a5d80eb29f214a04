/*
 * Copies the show's picture to the window's back buffer, scaled and with black around it, swaps
 * the buffers, and sleeps between frames when SDL takes no swap interval. StartPresenting puts the
 * scaling and the pacing into one shared record, which PresentPicture reads and StopPresenting
 * clears. The enlarged copy used for sharp scaling is made on demand and kept there between
 * frames. Where the picture has no framebuffer object, PresentPicture skips the copy and just
 * swaps.
 */
#include "platform/present.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/picture_fit.h"
#include "platform/show_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnknownRefreshHz = 60;

struct PresentState {
    Scaling scaling;
    int selfPaced;
    Clock::duration framePeriod;
    Clock::time_point nextFrame;
    // The picture enlarged by a whole factor with nearest-neighbour sampling,
    // the first half of the sharp scaling; made again when the factor changes.
    GLuint enlargedFramebuffer;
    GLuint enlargedColour;
    int32_t enlargedFactor;
    int windowHasAlpha;  // the picture's alpha carries nothing: it must not make the window translucent
};

PresentState present = {};

void DropEnlarged() {
    const FramebufferCalls& gl = ShowPictureCalls();
    if (present.enlargedFramebuffer != 0) gl.deleteFramebuffers(1, &present.enlargedFramebuffer);
    if (present.enlargedColour != 0) gl.deleteRenderbuffers(1, &present.enlargedColour);
    present.enlargedFramebuffer = 0;
    present.enlargedColour = 0;
    present.enlargedFactor = 0;
}

// 1 with the enlarged picture ready for the factor, else 0 (then the copy goes straight).
int EnsureEnlarged(int32_t factor) {
    if (present.enlargedFactor == factor && present.enlargedFramebuffer != 0) return 1;
    // The old storage has the wrong size for a new factor, so it goes before another is made.
    DropEnlarged();
    const FramebufferCalls& gl = ShowPictureCalls();
    gl.genFramebuffers(1, &present.enlargedFramebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, present.enlargedFramebuffer);
    gl.genRenderbuffers(1, &present.enlargedColour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, present.enlargedColour);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ShowPictureWidth() * factor, ShowPictureHeight() * factor);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, present.enlargedColour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    // Draw and read buffers are state of the framebuffer object bound now; this one is drawn into
    // first and then read from.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const int complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A refused framebuffer leaves the factor at 0, so the caller copies straight with linear
    // filtering and the next present tries again.
    if (!complete) DropEnlarged();
    present.enlargedFactor = complete ? factor : 0;
    return complete;
}

void CopyPicture(const PictureRect& to) {
    const FramebufferCalls& gl = ShowPictureCalls();
    const GLint w = ShowPictureWidth();
    const GLint h = ShowPictureHeight();
    const int32_t factor = WholeScaleFactor(w, h, to.width, to.height);
    const bool whole = factor >= 1 && to.width == w * factor && to.height == h * factor;
    GLint from = static_cast<GLint>(ShowPictureFramebuffer());
    GLint fromWidth = w, fromHeight = h;
    GLenum filter = GL_LINEAR;
    // An exact multiple needs no blending: from 640x480 to 1280x960 at factor 2, nearest sampling
    // turns each pixel into a 2x2 block. kSmooth stays linear even then.
    if (whole && present.scaling != Scaling::kSmooth) {
        filter = GL_NEAREST;
    } else if (present.scaling == Scaling::kSharp && factor >= 1 && EnsureEnlarged(factor)) {
        // With factor 2, a 640x480 picture first becomes 1280x960 with hard pixel edges; the
        // linear copy below then stretches that to, say, 1440x1080, which blurs only a narrow band
        // around each edge.
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, ShowPictureFramebuffer());
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, present.enlargedFramebuffer);
        gl.blitFramebuffer(0, 0, w, h, 0, 0, w * factor, h * factor, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = static_cast<GLint>(present.enlargedFramebuffer);
        fromWidth = w * factor;
        fromHeight = h * factor;
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(from));
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, fromWidth, fromHeight, to.x, to.y, to.x + to.width, to.y + to.height,
                       GL_COLOR_BUFFER_BIT, filter);
}

// Black on the window's back buffer where the picture does not land: the
// bands above and below, then those left and right of it. Leaves the scissor
// test off (the caller restores it).
void ClearAround(const PictureRect& to, int32_t width, int32_t height) {
    if (to.width == width && to.height == height) return;
    glEnable(GL_SCISSOR_TEST);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // For a 1440x1080 picture at x 240 in a 1920x1080 window, the first two bars have height 0 and
    // are skipped; the others are 240 wide, at x 0 and x 1680.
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

// Sleeps until the next frame time; a frame later than one period starts the
// count again rather than hurrying to catch up.
void WaitForFrameTime() {
    const Clock::time_point now = Clock::now();
    present.nextFrame += present.framePeriod;
    // With a 16 ms period and a target of 116, a frame at 130 keeps the target and returns at
    // once, since 132 is not yet past; a frame at 140 moves the target to 140.
    if (present.nextFrame + present.framePeriod < now) present.nextFrame = now;
    if (present.nextFrame > now) std::this_thread::sleep_until(present.nextFrame);
}

}  // namespace

void StartPresenting(Scaling scaling, int vsync, int refreshHz) {
    present.scaling = scaling;
    present.selfPaced = 0;
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    present.windowHasAlpha = alphaBits > 0;
    if (!vsync) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    // Adaptive sync (-1) is tried first and plain sync (1) only if that is refused. When either is
    // taken, the swap does the waiting and selfPaced stays 0.
    if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) return;
    present.selfPaced = 1;
    const int hz = refreshHz > 0 ? refreshHz : kUnknownRefreshHz;
    present.framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    present.nextFrame = Clock::now();
}

void PresentPicture(SDL_Window* window) {
    if (window == nullptr) return;
    if (ShowPictureFramebuffer() != 0) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        const PictureRect to = FitPicture(ShowPictureWidth(), ShowPictureHeight(), width, height, present.scaling);
        // The clear and the copies obey the scissor box: off for the present.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (scissor) glDisable(GL_SCISSOR_TEST);
        GLfloat clear[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        ShowPictureCalls().bindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        ClearAround(to, width, height);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        if (to.width > 0 && to.height > 0) CopyPicture(to);
        if (present.windowHasAlpha) {
            GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            // Only alpha is written, over the whole window now that the scissor test is off, so
            // the window turns opaque and the colours just copied stay.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(mask[0], mask[1], mask[2], mask[3]);
            glClearColor(clear[0], clear[1], clear[2], clear[3]);
        }
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    SDL_GL_SwapWindow(window);
    // The copy left the window's framebuffer bound; the next frame has to be drawn into the
    // picture again.
    BindShowPicture();
    if (present.selfPaced) WaitForFrameTime();
}

void StopPresenting() {
    // Comes before the picture is closed: once its framebuffer reads 0, the enlarged copy is
    // forgotten without being deleted.
    if (ShowPictureFramebuffer() != 0) DropEnlarged();
    present = {};
}

int PresentingSelfPaced() { return present.selfPaced; }
