#include "platform/desktop/framebuffer_calls.h"

#include <SDL.h>

namespace {

template <typename Call>
void Load(Call* call, const char* name, const char* extName) {
    *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(name));
    if (*call == nullptr) *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(extName));
}

}  // namespace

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
