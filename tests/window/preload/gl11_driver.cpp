// Preloaded over Mesa by the OpenGL 1.1 tests only: makes the GL look like a
// plain 1.1 driver without framebuffer objects, as Windows' own is. GL_VERSION
// reads 1.1; the extension string loses the names of what this library
// refuses (framebuffer objects, edge clamping, sides that are not powers of
// two); no entry point is handed out for a framebuffer or renderbuffer call,
// through SDL_GL_GetProcAddress (SDL looks names up in the GL library's own
// handle, out of a preload's reach, so its lookup is taken over whole) or the
// GLX and EGL lookups. A call with an enum newer than 1.1, or a texture whose
// sides are not powers of two, is refused: not passed to Mesa and named on
// standard error after "quenmar-gl11-driver: refused ".
#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Finds the next definition of a name after this library in the lookup order, which is the real
// one. A plain call would resolve to the wrapper here and recurse. Callers keep the result in a
// function-local static, so the lookup runs once per wrapper. The result is null when no later
// library defines the name.
template <typename Call>
Call Next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

// OpenGL 1.0's enums are all below 0x8000; 1.1 added these ranges above it
// (polygon offset, sized texture formats, proxies, priorities and bindings,
// vertex arrays). What lies between them (the imaging subset, 3D textures,
// rescaled normals) and beyond is newer.
bool IsGl11Enum(GLenum value) {
    if (value < 0x8000) return true;
    // Both ends of a range are included. GL_RGBA8 (0x8058) falls in the second and passes;
    // GL_TEXTURE_3D (0x806F) falls in the gap before 0x8074 and GL_CLAMP_TO_EDGE (0x812F) lies
    // past the last, so both are refused.
    const GLenum ranges[][2] = {{0x8037, 0x8038}, {0x803B, 0x8061}, {0x8063, 0x8064},
                                {0x8066, 0x8069}, {0x8074, 0x8093}};
    for (const auto& r : ranges) {
        if (value >= r[0] && value <= r[1]) return true;
    }
    return false;
}

// A power of two shares no bit with the number below it: 512 & 511 is 0, while 640 & 639 is 512.
// The test for size > 0 comes first because 0 would pass the bit test.
bool IsPowerOfTwo(GLsizei size) { return size > 0 && (size & (size - 1)) == 0; }

// The tests search standard error for this prefix, so its wording must stay equal to their
// kRefused. No GL error is raised: the printed line is the one trace of a refused call.
void Refuse(const char* call, const char* what, long value) {
    std::fprintf(stderr, "quenmar-gl11-driver: refused %s: %s 0x%lx\n", call, what, value);
}

// True when every enum is 1.1's; else the first newer one is named.
bool Gl11Enums(const char* call, std::initializer_list<GLenum> values) {
    // Stops at the first newer enum, so one check prints at most one line even when several
    // arguments are too new.
    for (GLenum value : values) {
        if (!IsGl11Enum(value)) {
            Refuse(call, "enum", static_cast<long>(value));
            return false;
        }
    }
    return true;
}

// The wrap and filter parameters take enums as their values.
bool TakesEnumValue(GLenum pname) {
    // Other parameters carry plain numbers, such as the fraction given for GL_TEXTURE_PRIORITY,
    // and must not be judged as enums.
    return pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T || pname == GL_TEXTURE_MIN_FILTER ||
           pname == GL_TEXTURE_MAG_FILTER || pname == GL_TEXTURE_ENV_MODE;
}

// The border adds a texel at both ends of a side and is taken off first: 66 with a border of 1
// counts as 64 and passes.
bool PowerOfTwoSides(const char* call, GLsizei width, GLsizei height, GLint border) {
    if (IsPowerOfTwo(width - 2 * border) && IsPowerOfTwo(height - 2 * border)) return true;
    // Both sides are packed into one number, width in the upper half: 640x480 is printed as
    // 0x28001e0.
    Refuse(call, "size not a power of two", static_cast<long>(width) << 16 | height);
    return false;
}

// Matching a part of the name also catches suffixed forms such as glBindFramebufferEXT. Entry
// points spell the word with a capital, extension strings in lower case, hence the separate test
// for extensions. A null name counts as not hidden and goes on to the real lookup.
bool HiddenName(const char* name) {
    return name != nullptr && (std::strstr(name, "Framebuffer") != nullptr || std::strstr(name, "Renderbuffer") != nullptr);
}

bool HiddenExtension(const std::string& name) {
    return name.find("framebuffer") != std::string::npos || name.find("texture_edge_clamp") != std::string::npos ||
           name.find("texture_non_power_of_two") != std::string::npos;
}

// Owns the rewritten strings glGetString hands out. Once filled they must not change, or pointers
// already given to the program would dangle.
struct DriverState {
    std::string version;
    std::string extensions;
};

DriverState driver;

}  // namespace

extern "C" {

const GLubyte* glGetString(GLenum name) {
    static auto next = Next<const GLubyte* (*)(GLenum)>("glGetString");
    const GLubyte* real = next(name);
    // GL returns null when no context is current, for instance. Nothing is stored then, so a later
    // call can still build the strings.
    if (real == nullptr) return real;
    if (name == GL_VERSION) {
        if (!driver.version.empty()) return reinterpret_cast<const GLubyte*>(driver.version.c_str());
        // The made-up number goes first because programs parse the version from the start of the
        // string; the real one is kept in brackets for whoever reads a log.
        driver.version = "1.1 (" + std::string(reinterpret_cast<const char*>(real)) + " as 1.1)";
        return reinterpret_cast<const GLubyte*>(driver.version.c_str());
    }
    // Made once: a caller may keep the pointer.
    if (name == GL_EXTENSIONS && !driver.extensions.empty()) return reinterpret_cast<const GLubyte*>(driver.extensions.c_str());
    if (name == GL_EXTENSIONS) {
        const std::string all = reinterpret_cast<const char*>(real);
        for (size_t at = 0; at < all.size();) {
            // After the last name find returns npos, which min cuts to the string's length; the
            // step past it then ends the loop.
            const size_t end = std::min(all.find(' ', at), all.size());
            const std::string extension = all.substr(at, end - at);
            // Two spaces in a row, or one at the end, give an empty name, which is dropped. From
            // "GL_EXT_bgra GL_ARB_framebuffer_object" just the first name is kept, with no space
            // after it.
            if (!extension.empty() && !HiddenExtension(extension)) {
                driver.extensions += (driver.extensions.empty() ? "" : " ") + extension;
            }
            at = end + 1;
        }
        return reinterpret_cast<const GLubyte*>(driver.extensions.c_str());
    }
    return real;
}

void* SDL_GL_GetProcAddress(const char* proc) {
    static auto next = Next<void* (*)(const char*)>("SDL_GL_GetProcAddress");
    // Null is how a lookup reports a missing function, so a program that probes for framebuffer
    // calls finds none.
    return HiddenName(proc) ? nullptr : next(proc);
}

using ProcAddress = void (*)();

ProcAddress glXGetProcAddressARB(const GLubyte* proc) {
    static auto next = Next<ProcAddress (*)(const GLubyte*)>("glXGetProcAddressARB");
    // A process may have loaded no GLX, which leaves next null; the lookup then answers null
    // instead of calling through it. The two lookups below do the same.
    return HiddenName(reinterpret_cast<const char*>(proc)) || next == nullptr ? nullptr : next(proc);
}

ProcAddress glXGetProcAddress(const GLubyte* proc) {
    static auto next = Next<ProcAddress (*)(const GLubyte*)>("glXGetProcAddress");
    return HiddenName(reinterpret_cast<const char*>(proc)) || next == nullptr ? nullptr : next(proc);
}

ProcAddress eglGetProcAddress(const char* proc) {
    static auto next = Next<ProcAddress (*)(const char*)>("eglGetProcAddress");
    return HiddenName(proc) || next == nullptr ? nullptr : next(proc);
}

void glEnable(GLenum cap) {
    static auto next = Next<void (*)(GLenum)>("glEnable");
    // The pattern of the wrappers from here on: check the enum arguments, then pass the call on
    // unchanged or drop it. GL_POLYGON_OFFSET_FILL (0x8037) passes; GL_MULTISAMPLE (0x809D) is
    // dropped and the state stays as it was.
    if (Gl11Enums("glEnable", {cap})) next(cap);
}

void glDisable(GLenum cap) {
    static auto next = Next<void (*)(GLenum)>("glDisable");
    if (Gl11Enums("glDisable", {cap})) next(cap);
}

GLboolean glIsEnabled(GLenum cap) {
    static auto next = Next<GLboolean (*)(GLenum)>("glIsEnabled");
    // A refused query still needs an answer; GL_FALSE is also what GL returns for a capability it
    // does not know.
    return Gl11Enums("glIsEnabled", {cap}) ? next(cap) : GL_FALSE;
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    static auto next = Next<void (*)(GLenum, GLenum, GLint)>("glTexParameteri");
    if (!Gl11Enums("glTexParameteri", {target, pname})) return;
    // The name is checked before the value, since it decides whether the value is an enum at all.
    // GL_LINEAR as a filter passes; GL_CLAMP_TO_EDGE as a wrap mode is refused here although its
    // parameter name is old.
    if (TakesEnumValue(pname) && !Gl11Enums("glTexParameteri", {static_cast<GLenum>(param)})) return;
    next(target, pname, param);
}

void glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    static auto next = Next<void (*)(GLenum, GLenum, GLfloat)>("glTexParameterf");
    if (!Gl11Enums("glTexParameterf", {target, pname})) return;
    // Enum values of this size are exact in a float, so the cast gives back the number the caller
    // meant.
    if (TakesEnumValue(pname) && !Gl11Enums("glTexParameterf", {static_cast<GLenum>(param)})) return;
    next(target, pname, param);
}

void glTexEnvi(GLenum target, GLenum pname, GLint param) {
    static auto next = Next<void (*)(GLenum, GLenum, GLint)>("glTexEnvi");
    if (!Gl11Enums("glTexEnvi", {target, pname})) return;
    if (TakesEnumValue(pname) && !Gl11Enums("glTexEnvi", {static_cast<GLenum>(param)})) return;
    next(target, pname, param);
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
    static auto next = Next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
        "glTexImage2D");
    // The internal format may also be a plain count of components, 1 to 4, in OpenGL 1.1; those
    // lie below 0x8000 and pass.
    if (!Gl11Enums("glTexImage2D", {target, static_cast<GLenum>(internalformat), format, type})) return;
    if (!PowerOfTwoSides("glTexImage2D", width, height, border)) return;
    next(target, level, internalformat, width, height, border, format, type, pixels);
}

void glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
    static auto next = Next<void (*)(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint)>(
        "glCopyTexImage2D");
    // There is no format or type to check, as the pixels come from the current read buffer.
    if (!Gl11Enums("glCopyTexImage2D", {target, internalformat})) return;
    if (!PowerOfTwoSides("glCopyTexImage2D", width, height, border)) return;
    next(target, level, internalformat, x, y, width, height, border);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels) {
    static auto next = Next<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
        "glTexSubImage2D");
    // The size is not checked: the power-of-two rule binds the texture, not the part being
    // updated, so 640x480 pixels may go into a 1024x512 texture.
    if (Gl11Enums("glTexSubImage2D", {target, format, type})) next(target, level, x, y, width, height, format, type, pixels);
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                         GLsizei height) {
    static auto next = Next<void (*)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>(
        "glCopyTexSubImage2D");
    // As with glTexSubImage2D, a copied region may have sides of other lengths.
    if (Gl11Enums("glCopyTexSubImage2D", {target})) next(target, level, xoffset, yoffset, x, y, width, height);
}

void glBindTexture(GLenum target, GLuint texture) {
    static auto next = Next<void (*)(GLenum, GLuint)>("glBindTexture");
    if (Gl11Enums("glBindTexture", {target})) next(target, texture);
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) {
    static auto next = Next<void (*)(GLenum, GLint, GLenum, GLint*)>("glGetTexLevelParameteriv");
    // The proxy targets are 1.1's own and pass, so a program can still ask whether a texture size
    // would fit.
    if (Gl11Enums("glGetTexLevelParameteriv", {target, pname})) next(target, level, pname, params);
}

void glGetIntegerv(GLenum pname, GLint* data) {
    static auto next = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    // A refused query leaves the caller's data untouched, as in the other glGet wrappers, so the
    // caller reads back whatever it put there before.
    if (Gl11Enums("glGetIntegerv", {pname})) next(pname, data);
}

void glGetFloatv(GLenum pname, GLfloat* data) {
    static auto next = Next<void (*)(GLenum, GLfloat*)>("glGetFloatv");
    if (Gl11Enums("glGetFloatv", {pname})) next(pname, data);
}

void glGetDoublev(GLenum pname, GLdouble* data) {
    static auto next = Next<void (*)(GLenum, GLdouble*)>("glGetDoublev");
    if (Gl11Enums("glGetDoublev", {pname})) next(pname, data);
}

void glGetBooleanv(GLenum pname, GLboolean* data) {
    static auto next = Next<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
    if (Gl11Enums("glGetBooleanv", {pname})) next(pname, data);
}

void glBlendFunc(GLenum sfactor, GLenum dfactor) {
    static auto next = Next<void (*)(GLenum, GLenum)>("glBlendFunc");
    // The constant blend factors, from 0x8001 up, belong to the imaging subset and are refused;
    // GL_SRC_ALPHA and the other old factors are below 0x8000.
    if (Gl11Enums("glBlendFunc", {sfactor, dfactor})) next(sfactor, dfactor);
}

void glDrawBuffer(GLenum mode) {
    static auto next = Next<void (*)(GLenum)>("glDrawBuffer");
    // GL_BACK passes; a framebuffer object's colour attachments (0x8CE0 and up) are refused, here
    // and in glReadBuffer.
    if (Gl11Enums("glDrawBuffer", {mode})) next(mode);
}

void glReadBuffer(GLenum mode) {
    static auto next = Next<void (*)(GLenum)>("glReadBuffer");
    if (Gl11Enums("glReadBuffer", {mode})) next(mode);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    static auto next = Next<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    // GL_BGRA (0x80E1) and the packed pixel types came after 1.1, so a read must use an older
    // layout such as GL_RGB with GL_UNSIGNED_BYTE.
    if (Gl11Enums("glReadPixels", {format, type})) next(x, y, width, height, format, type, pixels);
}

void glPixelStorei(GLenum pname, GLint param) {
    static auto next = Next<void (*)(GLenum, GLint)>("glPixelStorei");
    // The value is a number, such as an alignment or a row length, and is passed on unchecked.
    if (Gl11Enums("glPixelStorei", {pname})) next(pname, param);
}

void glMatrixMode(GLenum mode) {
    static auto next = Next<void (*)(GLenum)>("glMatrixMode");
    if (Gl11Enums("glMatrixMode", {mode})) next(mode);
}

void glEnableClientState(GLenum array) {
    static auto next = Next<void (*)(GLenum)>("glEnableClientState");
    // The vertex array names start at 0x8074, the lower end of the last accepted range, so 1.1's
    // own arrays pass.
    if (Gl11Enums("glEnableClientState", {array})) next(array);
}

void glHint(GLenum target, GLenum mode) {
    static auto next = Next<void (*)(GLenum, GLenum)>("glHint");
    if (Gl11Enums("glHint", {target, mode})) next(target, mode);
}

}  // extern "C"
