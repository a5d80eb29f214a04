// The parametric shapes of the particle show. Each fills an empty PointSet; since
// a morph pairs points by index, the order in which a shape lists its points is
// part of its definition. Angles step by 3.1415 and 6.283 instead of pi and 2 pi,
// so a full turn leaves a slightly wider gap between its last point and its first.
// Each returns 0 on success; 1 for a null set or a bad argument (the set is left
// unchanged) or a failed allocation (the set is left empty).
#pragma once

#include <cstdint>

#include "particles/point_set.h"

// count points, each coordinate a whole number (NextRandom() mod range) - range / 2
// taken in the order x, y, z. Fails for a count or a range below 1.
int MakeRandomCloud(PointSet* set, int32_t count, int32_t range);

// segments x (rings - 1) points ring by ring from near the +z pole to near the
// -z pole, then the poles (0, 0, +radius) and (0, 0, -radius). Fails for fewer
// than 4 segments or 2 rings.
int MakeSphere(PointSet* set, int32_t segments, int32_t rings, float radius);

// Two coaxial rings of columns about the y axis, first at firstRadius, then at
// secondRadius, each column rows points from y = -rows x rowSpacing / 2 upwards;
// 2 x columns x rows - 1 points. Fails for columns or rows below 1.
int MakeCylinder(PointSet* set, int32_t columns, int32_t rows, float rowSpacing, float secondRadius,
                 float firstRadius);

// count points round a circle in the x-y plane from (0, radius, 0) towards +x.
// Fails for a count below 1.
int MakeCircle(PointSet* set, int32_t count, float radius);

// rows x columns points in the x-y plane, row by row. x is offset by half of
// rows x spacing and y by half of columns x spacing. Fails for rows or columns below 1.
int MakePlaneGrid(PointSet* set, int32_t rows, int32_t columns, float spacing);

// rows x columns x layers - 1 points, layer by layer (z), row by row (y), column
// by column (x), with the flat grid's crossed x and y offsets. Fails for rows,
// columns or layers below 1.
int MakeBoxGrid(PointSet* set, int32_t rows, int32_t columns, int32_t layers, float spacing);
