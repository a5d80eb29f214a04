/*
 * Reads the current GL context's version and extension strings to tell whether framebuffer objects
 * with blitting are offered, and looks up their ten entry points through SDL into the caller's
 * table. Both steps need a current context.
 */
#include "platform/desktop/framebuffer_calls.h"

#include <SDL.h>

#include "base/gl_features.h"

namespace {

template <typename Call>
void Load(Call* call, const char* name, const char* extName) {
    *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(name));
    // The EXT name is tried only when the plain one gives null, so either fills the same pointer.
    if (*call == nullptr) *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(extName));
}

}  // namespace

int FramebufferObjectsOffered() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (GlVersionAtLeast(version, 3, 0)) return 1;
    if (GlHasExtension(extensions, "GL_ARB_framebuffer_object")) return 1;
    // The EXT framebuffer extension has no blit of its own, so both are required; the ARB one and
    // GL 3.0 include it.
    return GlHasExtension(extensions, "GL_EXT_framebuffer_object") &&
           GlHasExtension(extensions, "GL_EXT_framebuffer_blit");
}

// Returns 0 when all ten pointers were found, else 1 with the table possibly part filled. A
// non-null pointer does not prove support, as some systems return one for unsupported names;
// FramebufferObjectsOffered answers that.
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
    Load(&calls->blitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT");
    const bool complete = calls->genFramebuffers && calls->bindFramebuffer && calls->deleteFramebuffers &&
                          calls->genRenderbuffers && calls->bindRenderbuffer && calls->deleteRenderbuffers &&
                          calls->renderbufferStorage && calls->framebufferRenderbuffer &&
                          calls->checkFramebufferStatus && calls->blitFramebuffer;
    return complete ? 0 : 1;
}
