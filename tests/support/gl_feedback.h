// What GL actually drew, as feedback mode reports it: points and polygons after
// transformation, clipping and culling, with window coordinates, colours and
// texture coordinates.
#pragma once

#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, z;        // window coordinates
    float r, g, b, a;     // colour
    float s, t, p, q;     // texture coordinate
};

struct FeedbackPrimitive {
    bool point;  // a point, else a polygon (triangle fans come as triangles)
    std::vector<FeedbackVertex> vertices;
};

// Runs `draw` in feedback mode and returns the primitives in drawing order.
std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw);
