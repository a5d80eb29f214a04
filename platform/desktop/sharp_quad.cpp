/*
 * Draws the picture scaled to a place with one textured quad and a small GLSL program. The first
 * DrawSharpQuad call goes through Make, which checks the GL version, loads the shader calls into a
 * table shared by all quads, and builds the program and a texture of the picture's size. Later
 * calls copy the picture into that texture, set the uniforms and draw. A failed build is
 * remembered in the quad, and the caller then scales another way.
 */
#include "platform/desktop/sharp_quad.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl/show_picture.h"

namespace {

struct ShaderCalls {
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLDELETESHADERPROC deleteShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
    PFNGLDELETEPROGRAMPROC deleteProgram;
    PFNGLUSEPROGRAMPROC useProgram;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
    PFNGLUNIFORM1IPROC uniform1i;
    PFNGLUNIFORM1FPROC uniform1f;
    PFNGLUNIFORM2FPROC uniform2f;
    PFNGLACTIVETEXTUREPROC activeTexture;
};

ShaderCalls calls = {};

// No matrix is applied: corners at -1 and 1 are clip coordinates and fill the viewport, whatever
// matrices the show has set.
const char* const kVertexShader =
    "#version 110\n"
    "void main() { gl_Position = gl_Vertex; }\n";

// e: the window pixel's centre in the enlarged picture's texels, centres at
// whole numbers; the enlarged texels j0 and j0 + 1 it lies between belong to
// picture texels s0 and s1 (the halves keep the products off whole numbers).
// Within a block s0 = s1 and the texel's centre is sampled; on a seam the
// linear weight e - j0 falls between the two. Uniforms, per axis: step the
// enlarged texels per window pixel, offset the place's corner times step
// plus a half, perFactor 1 / factor, perTexel 1 / the picture's size.
const char* const kFragmentShader =
    "#version 110\n"
    "uniform sampler2D picture;\n"
    "uniform vec2 step;\n"
    "uniform vec2 offset;\n"
    "uniform float perFactor;\n"
    "uniform vec2 perTexel;\n"
    "void main() {\n"
    "    vec2 e = gl_FragCoord.xy * step - offset;\n"
    "    vec2 j0 = floor(e);\n"
    "    vec2 s0 = floor((j0 + 0.5) * perFactor);\n"
    "    vec2 s1 = floor((j0 + 1.5) * perFactor);\n"
    "    gl_FragColor = texture2D(picture, (s0 + 0.5 + (s1 - s0) * (e - j0)) * perTexel);\n"
    "}\n";

template <typename Call>
bool Load(Call* call, const char* name) {
    *call = reinterpret_cast<Call>(SDL_GL_GetProcAddress(name));
    return *call != nullptr;
}

// GLSL comes with OpenGL 2.0: the version decides, as Mesa hands out an entry
// point for any name.
bool HasShaders() {
    // The string starts with the version, such as 2.1, from which %d takes 2; it is null without a
    // current context.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version == nullptr || std::sscanf(version, "%d", &major) != 1 || major < 2) return false;
    return Load(&calls.createShader, "glCreateShader") && Load(&calls.shaderSource, "glShaderSource") &&
           Load(&calls.compileShader, "glCompileShader") && Load(&calls.getShaderiv, "glGetShaderiv") &&
           Load(&calls.deleteShader, "glDeleteShader") && Load(&calls.createProgram, "glCreateProgram") &&
           Load(&calls.attachShader, "glAttachShader") && Load(&calls.linkProgram, "glLinkProgram") &&
           Load(&calls.getProgramiv, "glGetProgramiv") && Load(&calls.deleteProgram, "glDeleteProgram") &&
           Load(&calls.useProgram, "glUseProgram") && Load(&calls.getUniformLocation, "glGetUniformLocation") &&
           Load(&calls.uniform1i, "glUniform1i") && Load(&calls.uniform1f, "glUniform1f") &&
           Load(&calls.uniform2f, "glUniform2f") && Load(&calls.activeTexture, "glActiveTexture");
}

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = calls.createShader(kind);
    calls.shaderSource(shader, 1, &source, nullptr);
    calls.compileShader(shader);
    GLint ok = 0;
    calls.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        calls.deleteShader(shader);
        return 0;
    }
    return shader;
}

int Make(SharpQuad* quad) {
    if (!HasShaders()) return 0;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) calls.deleteShader(vertex);
        if (fragment != 0) calls.deleteShader(fragment);
        return 0;
    }
    const GLuint program = calls.createProgram();
    calls.attachShader(program, vertex);
    calls.attachShader(program, fragment);
    calls.linkProgram(program);
    // A shader attached to a program is only marked for deletion and goes with the program, so
    // deleting the program later is enough.
    calls.deleteShader(vertex);
    calls.deleteShader(fragment);
    GLint linked = 0;
    calls.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        calls.deleteProgram(program);
        return 0;
    }
    quad->program = program;
    quad->uniformOffset = calls.getUniformLocation(program, "offset");
    quad->uniformStep = calls.getUniformLocation(program, "step");
    quad->uniformPerFactor = calls.getUniformLocation(program, "perFactor");
    quad->uniformPerTexel = calls.getUniformLocation(program, "perTexel");
    GLint used = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &used);
    // glUniform1i works on the program in use, so this one is put in use for a moment to point its
    // sampler at texture unit 0.
    calls.useProgram(program);
    calls.uniform1i(calls.getUniformLocation(program, "picture"), 0);
    calls.useProgram(static_cast<GLuint>(used));

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &quad->texture);
    glBindTexture(GL_TEXTURE_2D, quad->texture);
    // The texture has a single level, and the default minifying filter would want mipmaps; linear
    // is also what blends the seams.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Edge pixels can sample just outside the outer texel centres, and the default repeating would
    // mix in the opposite edge of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The size is fixed here, so a picture of another size needs the quad dropped first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ShowPictureWidth(), ShowPictureHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return 1;
}

}  // namespace

int DrawSharpQuad(SharpQuad* quad, const PictureRect& to, int32_t factor) {
    // Keeps a driver that cannot build the program from being asked again at each frame;
    // DropSharpQuad clears the mark.
    if (quad->failed) return 0;
    if (quad->program == 0 && !Make(quad)) {
        quad->failed = 1;
        return 0;
    }
    const GLint w = ShowPictureWidth(), h = ShowPictureHeight();
    GLint program = 0, unit = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // The saved groups hold the texture bindings, viewport, colour mask, polygon mode and the
    // switches changed below. The current program belongs to none of them, so it is saved and put
    // back by hand.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    calls.activeTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, quad->texture);
    // The picture, bound for reading, into the texture: one plain copy.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // gl_FragCoord counts from the framebuffer's corner rather than the viewport's, which is why
    // the offset uniform takes the place's corner away.
    glViewport(to.x, to.y, to.width, to.height);
    calls.useProgram(quad->program);
    // With w 640, factor 2 and a place 1440 wide at x 240, stepX is 0.889 and the x offset 213.83.
    // The pixel centre 240.5 gives e -0.056 and samples at 0.444, clamped to texel 0. The centre
    // 242.5 gives e 1.722, so s0 is 0 and s1 is 1, and it samples at 1.222: 28% of texel 0 and 72%
    // of texel 1.
    const double stepX = static_cast<double>(w * factor) / to.width;
    const double stepY = static_cast<double>(h * factor) / to.height;
    calls.uniform2f(quad->uniformStep, static_cast<float>(stepX), static_cast<float>(stepY));
    calls.uniform2f(quad->uniformOffset, static_cast<float>(to.x * stepX + 0.5), static_cast<float>(to.y * stepY + 0.5));
    calls.uniform1f(quad->uniformPerFactor, static_cast<float>(1.0 / factor));
    calls.uniform2f(quad->uniformPerTexel, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    calls.useProgram(static_cast<GLuint>(program));
    glPopAttrib();
    calls.activeTexture(static_cast<GLenum>(unit));
    return 1;
}

void DropSharpQuad(SharpQuad* quad) {
    if (quad->program != 0 && calls.deleteProgram != nullptr) calls.deleteProgram(quad->program);
    if (quad->texture != 0) glDeleteTextures(1, &quad->texture);
    *quad = {};
}
