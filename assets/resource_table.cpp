#include "assets/resource_table.h"

// Alone in its file: the test program links a lookup of its own in its place.
const EmbeddedResource* FindEmbeddedResource(int id, int type) {
    for (const EmbeddedResource* r = kEmbeddedResources; r->data != nullptr; ++r) {
        if (r->id == id && r->type == type) return r;
    }
    return nullptr;
}
