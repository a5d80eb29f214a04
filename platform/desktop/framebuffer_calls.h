// The framebuffer-object calls, looked up through SDL once a GL context is
// current: OpenGL 1.1 has none of them, the driver's extension or GL 3.0 core
// gives them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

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
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
};

// 1 when the current context's version and extension strings offer
// framebuffer objects and the blit: OpenGL 3.0, ARB_framebuffer_object, or
// EXT_framebuffer_object with EXT_framebuffer_blit. Without them the picture
// is drawn in the back buffer (platform/desktop/back_buffer_picture.h).
int FramebufferObjectsOffered();

// 0 with every call found, else 1. Ask only where FramebufferObjectsOffered:
// an entry point alone proves nothing.
int LoadFramebufferCalls(FramebufferCalls* calls);
