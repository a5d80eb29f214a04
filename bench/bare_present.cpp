// The floor of the start-up time: the least a program of this kind does before
// its first frame is seen. SDL's video, a window of the intro's kind (desktop
// fullscreen, or a 640x480 window) with a GL context of the same attributes,
// one cleared 640x480 picture in a framebuffer object copied to the window
// scaled to fit, presented, done.
//   quenmar_bare_present [--windowed]
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstring>

namespace {

// The caller must name the function type, since it cannot be deduced from the string. SDL needs a
// current GL context for the lookup, so the calls come after SDL_GL_CreateContext.
template <typename Call>
Call Load(const char* name) {
    return reinterpret_cast<Call>(SDL_GL_GetProcAddress(name));
}

}  // namespace

int main(int argc, char** argv) {
    const bool windowed = argc >= 2 && std::strcmp(argv[1], "--windowed") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    // A windowed run keeps this 640x480 rectangle; a fullscreen one overwrites it with the bounds
    // of display 0.
    SDL_Rect bounds = {0, 0, 640, 480};
    if (!windowed) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_GetDisplayBounds(0, &bounds);
    }
    SDL_Window* window = SDL_CreateWindow("bare", bounds.x, bounds.y, bounds.w, bounds.h, flags);
    if (window == nullptr) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return 1;
    const auto genFramebuffers = Load<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    const auto bindFramebuffer = Load<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    const auto genRenderbuffers = Load<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
    const auto bindRenderbuffer = Load<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
    const auto renderbufferStorage = Load<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage");
    const auto framebufferRenderbuffer = Load<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
    const auto blitFramebuffer = Load<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
    // Tested together before the first call, since a null among them would crash when called.
    if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !renderbufferStorage ||
        !framebufferRenderbuffer || !blitFramebuffer) {
        return 1;
    }
    GLuint picture = 0, colour = 0;
    genFramebuffers(1, &picture);
    bindFramebuffer(GL_FRAMEBUFFER, picture);
    genRenderbuffers(1, &colour);
    bindRenderbuffer(GL_RENDERBUFFER, colour);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 640, 480);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // Cross-multiplying compares the window's shape with 4:3 without fractions. At 1920x1080,
    // 921600 exceeds 691200, so the height rules: 1080 * 640 / 480 = 1440 wide, with x = 240 and y
    // = 0. At 600x800 the width rules: 600 x 450, with x = 0 and y = 175.
    const int fitWidth = width * 480 <= height * 640 ? width : height * 640 / 480;
    const int fitHeight = width * 480 <= height * 640 ? width * 480 / 640 : height;
    const int x = (width - fitWidth) / 2, y = (height - fitHeight) / 2;
    // From here clears go to the window. It is cleared whole, in black, because the blit covers
    // only the fitted rectangle and would leave the bars beside it undefined.
    bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    bindFramebuffer(GL_READ_FRAMEBUFFER, picture);
    blitFramebuffer(0, 0, 640, 480, x, y, x + fitWidth, y + fitHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // With the stamp library preloaded the process ends inside this call, so the teardown below
    // runs only without it.
    SDL_GL_SwapWindow(window);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
