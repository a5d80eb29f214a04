#include "particles/point_set.h"

#include <cstdlib>

int AllocPointSet(PointSet* set, int32_t count) {
    // A negative count is as meaningless as 0 and is refused the same way,
    // rather than turned into an enormous request.
    if (set == nullptr || count <= 0) return 1;
    set->count = count;
    void* block = std::calloc(static_cast<size_t>(count), sizeof(Point3));
    if (block == nullptr) {
        set->count = 0;
        set->points = nullptr;
        return 1;
    }
    set->points = static_cast<Point3*>(block);
    return 0;
}

void FreePointSet(PointSet* set) {
    if (set == nullptr) return;
    std::free(set->points);
    set->points = nullptr;
    set->count = 0;
}
