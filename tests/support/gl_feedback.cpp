/*
 * Runs the callback in GL's feedback mode, then walks the floats GL wrote token by token: points
 * and polygons are kept, while lines, bitmaps, pixel copies and pass-through markers are stepped
 * over.
 */
#include "support/gl_feedback.h"

#include <GL/gl.h>

#include <cstddef>

std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> primitives;
    // GL reports an overflowed buffer as a negative count; the result is then empty.
    if (used < 0) return primitives;
    const auto end = static_cast<size_t>(used);
    auto vertexAt = [&](size_t at) {
        const GLfloat* v = &buffer[at];
        return FeedbackVertex{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
    };
    // 3 window, 4 colour and 4 texture values.
    constexpr size_t kVertexSize = 11;
    size_t at = 0;
    while (at < end) {
        const auto token = static_cast<GLint>(buffer[at++]);
        if (token == GL_POINT_TOKEN) {
            primitives.push_back({true, {vertexAt(at)}});
            at += kVertexSize;
        } else if (token == GL_POLYGON_TOKEN) {
            // The vertex count is a float too: a triangle fills 1 + 1 + 3 * 11 = 35 floats.
            const auto n = static_cast<size_t>(buffer[at++]);
            FeedbackPrimitive polygon{false, {}};
            for (size_t k = 0; k < n; ++k) polygon.vertices.push_back(vertexAt(at + k * kVertexSize));
            at += n * kVertexSize;
            primitives.push_back(polygon);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            at += 2 * kVertexSize;
        } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            at += kVertexSize;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            at += 1;
        } else {
            // An unknown token's length is unknown, so the walk stops.
            break;
        }
    }
    return primitives;
}
