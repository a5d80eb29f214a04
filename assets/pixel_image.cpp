#include "assets/pixel_image.h"

#include <GL/gl.h>
// GL_CLAMP_TO_EDGE is OpenGL 1.2: Windows' gl.h stops at 1.1.
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gl_features.h"
#include "render/saved_state.h"
#include "render/screen_space.h"

int ConvertToRGB(PixelImage* image) {
    if (image == nullptr) return 1;
    const size_t width = image->width > 0 ? static_cast<size_t>(image->width) : 0;
    const size_t height = image->height > 0 ? static_cast<size_t>(image->height) : 0;
    // malloc(0) may give null; an empty picture still converts.
    auto* rgb = static_cast<unsigned char*>(std::malloc(width * height * 3 + 1));
    if (rgb == nullptr) return 1;
    const auto* source = static_cast<const unsigned char*>(image->pixels);
    // The renderer takes the bottom row first, red before blue.
    for (size_t r = 0; r < height; ++r) {
        const unsigned char* in = source + (height - 1 - r) * width * 4;
        unsigned char* out = rgb + r * width * 3;
        for (size_t j = 0; j < width; ++j) {
            out[3 * j] = in[4 * j + 2];
            out[3 * j + 1] = in[4 * j + 1];
            out[3 * j + 2] = in[4 * j];
        }
    }
    std::free(image->pixels);
    image->pixels = rgb;
    return 0;
}

// Leaves the new texture bound; the wrap modes stay at their default, repeat.
uint32_t CreateTexture(const PixelImage* image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

namespace {

// Edge clamping is OpenGL 1.2's (or an extension's); plain 1.1 has GL_CLAMP,
// which samples the same pixels here: the bitmaps are drawn with nearest
// texels and coordinates from 0 to 1, so the border it adds is never reached.
GLint BitmapWrap() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool edge = GlIsEmbedded(version) || GlVersionAtLeast(version, 1, 2) ||
                      GlHasExtension(extensions, "GL_EXT_texture_edge_clamp") ||
                      GlHasExtension(extensions, "GL_SGIS_texture_edge_clamp");
    return edge ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

}  // namespace

// The pixels go up once; every draw after that only binds them. The previous
// binding is put back so that loading a bitmap leaves no trace in the state.
int CreateBitmapTexture(PixelImage* image) {
    if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0) return 1;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const GLint wrap = BitmapWrap();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    image->texture = name;
    return 0;
}

namespace {

// Where glRasterPos2i(x + x0, y + y0) under glOrtho(x0, w0, y0, h0) puts the
// lower-left corner, in exact window coordinates (224.73 for the credits logo,
// not a whole row); false when that point lies outside the ortho's volume,
// where a pixel rectangle would not be drawn at all.
bool PlaceBitmap(const GLint viewport[4], int32_t x, int32_t y, double* windowX, double* windowY) {
    const double x0 = viewport[0], y0 = viewport[1], w0 = viewport[2], h0 = viewport[3];
    const double px = static_cast<double>(x) + x0, py = static_cast<double>(y) + y0;
    const double clipX = 2.0 * (px - x0) / (w0 - x0) - 1.0;
    const double clipY = 2.0 * (py - y0) / (h0 - y0) - 1.0;
    if (!(clipX >= -1.0 && clipX <= 1.0 && clipY >= -1.0 && clipY <= 1.0)) return false;
    // Straight from the ortho's mapping, so that a whole position comes out whole.
    *windowX = x0 + static_cast<double>(x) * w0 / (w0 - x0);
    *windowY = y0 + static_cast<double>(y) * h0 / (h0 - y0);
    return true;
}

// One axis of a zoomed pixel rectangle: texel n covers the pixels whose centres
// lie in [corner + zoom * n, corner + zoom * (n + 1)), the lower bound taken
// (GL's rule: inside, or on the bottom or left boundary). The pixels covered
// are first to end - 1; a texture coordinate running linearly from atFirst on
// pixel first's lower edge to atEnd on pixel end's puts each centre on the
// texel the rule names, nearest sampling taking floor(coordinate * texels).
struct BitmapAxis {
    long first, end;
    double atFirst, atEnd;
};

BitmapAxis PlaceAxis(double corner, double zoom, int32_t texels) {
    // The edge across from the corner (not "far", which Windows headers define away).
    const double opposite = corner + zoom * texels;
    BitmapAxis axis = {std::lround(std::ceil(std::min(corner, opposite) - 0.5)),
                       std::lround(std::ceil(std::max(corner, opposite) - 0.5)), 0.0, 0.0};
    // A centre's texel is floor(t) for t = (centre - corner) / zoom, or
    // ceil(t) - 1 when the zoom mirrors. A tie (t whole) sits on the texel's
    // edge, where the interpolated coordinate's last bit would decide; moving
    // every t by half the smallest room any centre has towards its texel's far
    // edge settles ties as the rule does and leaves every other centre where it was.
    const double toward = zoom > 0.0 ? 1.0 : -1.0;
    double room = 0.5;
    for (long pixel = axis.first; pixel < axis.end; ++pixel) {
        const double t = (static_cast<double>(pixel) + 0.5 - corner) / zoom;
        room = std::min(room, zoom > 0.0 ? std::floor(t) + 1.0 - t : t - std::ceil(t) + 1.0);
    }
    const double shift = toward * room / 2.0;
    axis.atFirst = ((static_cast<double>(axis.first) - corner) / zoom + shift) / texels;
    axis.atEnd = ((static_cast<double>(axis.end) - corner) / zoom + shift) / texels;
    return axis;
}

}  // namespace

// Drawn as a textured quad that covers exactly the pixels a zoomed pixel
// rectangle at the exact corner would, each taking the texel that the zoom
// puts there: its own viewport over those whole pixels (so the show's viewport
// does not clip it, the scene logo's rows above its top included), nearest
// texels, white modulated. The current colour and texture coordinate,
// texturing, the binding, the depth test and the viewport are put back; the
// unpack alignment stays at 4, the default. Blending is whatever the caller has in force.
void DrawBitmap(const PixelImage* image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (image == nullptr || image->texture == 0 || image->width <= 0 || image->height <= 0) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    double cornerX = 0.0, cornerY = 0.0;
    if (!PlaceBitmap(viewport, x, y, &cornerX, &cornerY) || width == 0 || height == 0) return;
    // The zoom as glPixelZoom would hold it, in single precision.
    const float zoomX = static_cast<float>(width) / static_cast<float>(image->width);
    const float zoomY = static_cast<float>(height) / static_cast<float>(image->height);
    const BitmapAxis across = PlaceAxis(cornerX, zoomX, image->width);
    const BitmapAxis up = PlaceAxis(cornerY, zoomY, image->height);
    if (across.end <= across.first || up.end <= up.first) return;

    const SavedCurrent current = SaveCurrent();
    const SavedTexturing texturing = SaveTexturing();
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    glBindTexture(GL_TEXTURE_2D, image->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    glViewport(static_cast<GLint>(across.first), static_cast<GLint>(up.first),
               static_cast<GLsizei>(across.end - across.first), static_cast<GLsizei>(up.end - up.first));
    // The unit square over that viewport: every corner lands exactly on a
    // pixel edge, and the coordinates carry the zoom's own placement.
    BeginScreenSpace(0, 1, 0, 1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const GLint corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // counter-clockwise
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        glTexCoord2f(static_cast<GLfloat>(c[0] != 0 ? across.atEnd : across.atFirst),
                     static_cast<GLfloat>(c[1] != 0 ? up.atEnd : up.atFirst));
        glVertex2i(c[0], c[1]);
    }
    glEnd();
    EndScreenSpace();

    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    RestoreTexturing(texturing);
    RestoreCapability(GL_DEPTH_TEST, depthTest);
    RestoreCurrent(current);
}
