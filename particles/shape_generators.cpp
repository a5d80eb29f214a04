#include "particles/shape_generators.h"

#include <cmath>

#include "particles/random_sequence.h"

namespace {

constexpr float kHalfTurn = 3.1415f;
constexpr float kFullTurn = 6.283f;

}  // namespace

int MakeRandomCloud(PointSet* set, int32_t count, int32_t range) {
    // A range below 1 would leave nothing to take the remainder by.
    if (set == nullptr || count <= 0 || range < 1) return 1;
    if (AllocPointSet(set, count) != 0) return 1;
    const int32_t half = range >> 1;
    for (int32_t k = 0; k < count; ++k) {
        Point3& p = set->points[k];
        p.x = static_cast<float>(NextRandom() % range - half);
        p.y = static_cast<float>(NextRandom() % range - half);
        p.z = static_cast<float>(NextRandom() % range - half);
    }
    return 0;
}

int MakeSphere(PointSet* set, int32_t segments, int32_t rings, float radius) {
    if (set == nullptr || segments < 4 || rings < 2) return 1;
    const int32_t count = segments * (rings - 1) + 2;
    if (AllocPointSet(set, count) != 0) return 1;
    const float phiStep = kHalfTurn / static_cast<float>(rings);
    const float thetaStep = kFullTurn / static_cast<float>(segments);
    Point3* p = set->points;
    for (int32_t i = 1; i < rings; ++i) {
        const float phi = static_cast<float>(i) * phiStep;
        for (int32_t j = 0; j < segments; ++j) {
            const float theta = static_cast<float>(j) * thetaStep;
            // The products are taken in double, as the trigonometry returns it,
            // and only the coordinate is rounded to 32 bits.
            p->x = static_cast<float>(radius * std::cos(static_cast<double>(theta)) * std::sin(static_cast<double>(phi)));
            p->y = static_cast<float>(radius * std::sin(static_cast<double>(theta)) * std::sin(static_cast<double>(phi)));
            p->z = static_cast<float>(radius * std::cos(static_cast<double>(phi)));
            ++p;
        }
    }
    set->points[count - 2] = {0.0f, 0.0f, radius};
    set->points[count - 1] = {0.0f, 0.0f, -radius};
    return 0;
}

int MakeCylinder(PointSet* set, int32_t columns, int32_t rows, float rowSpacing, float secondRadius,
                 float firstRadius) {
    if (set == nullptr || columns <= 0 || rows <= 0) return 1;
    const int32_t count = 2 * columns * rows - 1;
    if (AllocPointSet(set, count) != 0) return 1;
    const float thetaStep = kFullTurn / static_cast<float>(columns);
    const auto halfHeight = static_cast<float>(static_cast<float>(rows) * rowSpacing * 0.5);
    for (int32_t i = 0; i < 2 * columns; ++i) {
        const float theta = static_cast<float>(i) * thetaStep;
        const auto s = static_cast<float>(std::sin(static_cast<double>(theta)));
        const auto c = static_cast<float>(std::cos(static_cast<double>(theta)));
        const float radius = i < columns ? firstRadius : secondRadius;
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t k = i * rows + j;
            // The fill order yields one position more than the point count; the
            // last one (the top of the last column) has no place and is dropped.
            if (k >= count) break;
            set->points[k] = {s * radius, static_cast<float>(j) * rowSpacing - halfHeight, c * radius};
        }
    }
    return 0;
}

int MakeCircle(PointSet* set, int32_t count, float radius) {
    if (set == nullptr || count <= 0) return 1;
    if (AllocPointSet(set, count) != 0) return 1;
    const float thetaStep = kFullTurn / static_cast<float>(count);
    for (int32_t j = 0; j < count; ++j) {
        const double theta = static_cast<double>(static_cast<float>(j) * thetaStep);
        set->points[j] = {static_cast<float>(radius * std::sin(theta)), static_cast<float>(radius * std::cos(theta)),
                          0.0f};
    }
    return 0;
}

int MakePlaneGrid(PointSet* set, int32_t rows, int32_t columns, float spacing) {
    if (set == nullptr || rows <= 0 || columns <= 0) return 1;
    if (AllocPointSet(set, rows * columns) != 0) return 1;
    // The offsets cross over: x, which runs along the columns, is centred by
    // the rows' extent and y by the columns'. Both are half of n x spacing.
    const auto offsetX = static_cast<float>(static_cast<float>(rows) * spacing * 0.5);
    const auto offsetY = static_cast<float>(static_cast<float>(columns) * spacing * 0.5);
    Point3* p = set->points;
    float y = 0.0f;
    for (int32_t j = 0; j < rows; ++j) {
        float x = 0.0f;
        for (int32_t i = 0; i < columns; ++i) {
            *p++ = {x - offsetX, y - offsetY, 0.0f};
            x += spacing;
        }
        y += spacing;
    }
    return 0;
}

int MakeBoxGrid(PointSet* set, int32_t rows, int32_t columns, int32_t layers, float spacing) {
    if (set == nullptr || rows <= 0 || columns <= 0 || layers <= 0) return 1;
    const int32_t count = rows * columns * layers - 1;
    if (AllocPointSet(set, count) != 0) return 1;
    const auto offsetX = static_cast<float>(static_cast<float>(rows) * spacing * 0.5);
    const auto offsetY = static_cast<float>(static_cast<float>(columns) * spacing * 0.5);
    const auto offsetZ = static_cast<float>(static_cast<float>(layers) * spacing * 0.5);
    int32_t k = 0;
    float z = 0.0f;
    for (int32_t layer = 0; layer < layers; ++layer) {
        float y = 0.0f;
        for (int32_t j = 0; j < rows; ++j) {
            float x = 0.0f;
            for (int32_t i = 0; i < columns; ++i) {
                // The fill order yields one position more than the point count;
                // the last one (the corner at the largest x, y and z) is dropped.
                if (k < count) set->points[k] = {x - offsetX, y - offsetY, z - offsetZ};
                ++k;
                x += spacing;
            }
            y += spacing;
        }
        z += spacing;
    }
    return 0;
}
