// Point sets: counted arrays of model-space points, the stuff every particle
// shape is made of. A zero-filled PointSet is a valid empty set.
#pragma once

#include <cstdint>

// Three 32-bit floats, 12 bytes, points contiguous in a set's block.
struct Point3 {
    float x;
    float y;
    float z;
};

struct PointSet {
    int32_t count;   // 0 when empty
    Point3* points;  // owned, from the general heap; null when empty
};

// Gives an empty set `count` points, all at the origin. 0 on success; 1 for a
// null set or a count below 1 (the set is unchanged), or when no block could be
// had (the set is left empty). The set must be empty: a block it already holds
// is not released.
int AllocPointSet(PointSet* set, int32_t count);

// Releases the point block and leaves the set empty. Harmless on an empty or
// null set.
void FreePointSet(PointSet* set);
