#include "capture/offscreen_target.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
};

struct OffscreenState {
    SDL_Window* window;
    SDL_GLContext context;
    FramebufferCalls calls;
    GLuint framebuffer;
    GLuint colourBuffer;
    GLuint depthBuffer;
    int32_t width;
    int32_t height;
};

OffscreenState target = {};

// Set once the capture has brought the video subsystem and the GL library up,
// and never reset: both stay for the rest of the process. Unloading the GL
// driver (as destroying SDL's last GL window would) leaves its allocations
// behind, and the next capture would only load it again.
int videoStarted = 0;

constexpr const char* kRasteriserThreads = "4";

bool HasDisplayServer() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// The user's choice of driver stands; without one, a desktop is tried first and
// the offscreen driver serves when there is none or it cannot be reached. A
// video subsystem that is already up (a test program's) is used as it is.
int StartVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the capture handles Ctrl-C itself
    // Mesa's software rasteriser syncs all its threads on every frame; with the
    // PNG encoders busy on the other cores, a few threads draw a frame sooner
    // than one per core (measured: 2.5x faster on 15 cores). A user's choice stands.
    setenv("LP_NUM_THREADS", kRasteriserThreads, 0);
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool userChose = chosen != nullptr && chosen[0] != '\0';
    if (!userChose && !HasDisplayServer()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return 0;
    if (userChose || !HasDisplayServer()) return 1;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 0 : 1;
}

template <typename Call>
void Load(Call* call, const char* name, const char* extName) {
    *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(name));
    if (*call == nullptr) *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(extName));
}

int LoadFramebufferCalls(FramebufferCalls* calls) {
    Load(&calls->genFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
    Load(&calls->bindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
    Load(&calls->deleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
    Load(&calls->genRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
    Load(&calls->bindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
    Load(&calls->deleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
    Load(&calls->renderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
    Load(&calls->framebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
    Load(&calls->checkFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
    const bool complete = calls->genFramebuffers && calls->bindFramebuffer && calls->deleteFramebuffers &&
                          calls->genRenderbuffers && calls->bindRenderbuffer && calls->deleteRenderbuffers &&
                          calls->renderbufferStorage && calls->framebufferRenderbuffer &&
                          calls->checkFramebufferStatus;
    return complete ? 0 : 1;
}

int Fail(const char* what) {
    std::fprintf(stderr, "quenmar-intro: %s: %s\n", what, SDL_GetError());
    CloseOffscreenTarget();
    return 1;
}

// RGBA colour of 8 bits a channel and a 16-bit depth buffer, as the show's
// window asks for; the depth buffer stays unused, as it does there.
int MakeFramebuffer() {
    const FramebufferCalls& gl = target.calls;
    gl.genFramebuffers(1, &target.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.genRenderbuffers(1, &target.colourBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, target.colourBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.width, target.height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colourBuffer);
    gl.genRenderbuffers(1, &target.depthBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, target.width, target.height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthBuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return 1;
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return 0;
}

}  // namespace

int OpenOffscreenTarget(int32_t width, int32_t height) {
    CloseOffscreenTarget();
    target.width = width;
    target.height = height;
    if (!videoStarted) {
        if (StartVideo() != 0) return Fail("no video driver for the capture");
        if (SDL_GL_LoadLibrary(nullptr) != 0) return Fail("no GL library for the capture");
        videoStarted = 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    target.window = SDL_CreateWindow("Quenmar#1 intro capture", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                     height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (target.window == nullptr) return Fail("cannot create the capture's window");
    target.context = SDL_GL_CreateContext(target.window);
    if (target.context == nullptr) return Fail("cannot create the capture's GL context");
    if (SDL_GL_MakeCurrent(target.window, target.context) != 0) return Fail("cannot use the capture's GL context");
    if (LoadFramebufferCalls(&target.calls) != 0) {
        SDL_SetError("the GL driver has no framebuffer objects");
        return Fail("cannot draw off screen");
    }
    if (MakeFramebuffer() != 0) {
        SDL_SetError("the framebuffer object is incomplete");
        return Fail("cannot draw off screen");
    }
    return 0;
}

void ReadOffscreenFrame(uint8_t* pixels) {
    if (target.context == nullptr || pixels == nullptr) return;
    // RGBA is what the framebuffer holds, so the driver copies rather than
    // converts; the writers drop the fourth byte and turn the rows on their own
    // threads. Leaves the pack alignment at 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void CloseOffscreenTarget() {
    if (target.context != nullptr) {
        SDL_GL_MakeCurrent(target.window, target.context);
        const FramebufferCalls& gl = target.calls;
        if (gl.bindFramebuffer != nullptr) gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        if (target.framebuffer != 0) gl.deleteFramebuffers(1, &target.framebuffer);
        if (target.colourBuffer != 0) gl.deleteRenderbuffers(1, &target.colourBuffer);
        if (target.depthBuffer != 0) gl.deleteRenderbuffers(1, &target.depthBuffer);
        SDL_GL_MakeCurrent(target.window, nullptr);
        SDL_GL_DeleteContext(target.context);
    }
    if (target.window != nullptr) SDL_DestroyWindow(target.window);
    target = {};
}

const char* OffscreenVideoDriver() {
    const char* name = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return name != nullptr ? name : "";
}
