/*
 * Finds a resource in the built-in table and copies its bytes into a fresh malloc block, so the
 * holder can free its copy without touching the table.
 */
#include "assets/resources.h"

#include <cstdlib>
#include <cstring>

#include "assets/resource_table.h"

ResourceBlock LoadResourceCopy(int id) {
    ResourceBlock copy = {nullptr, 0};
    const EmbeddedResource* resource = FindEmbeddedResource(id, kResourceTypeRCDATA);
    if (resource == nullptr || resource->size == 0) return copy;
    void* data = std::malloc(resource->size);
    if (data == nullptr) return copy;
    std::memcpy(data, resource->data, resource->size);
    copy.data = data;
    copy.size = resource->size;
    return copy;
}

int LoadResourceBlock(ResourceBlock* block, int name, int type) {
    if (block == nullptr) return 1;
    const EmbeddedResource* resource = FindEmbeddedResource(name, type);
    if (resource == nullptr) return 1;
    // The record changes even on failure: an empty resource leaves size 0 and data untouched, a
    // failed malloc leaves the size set and data null.
    block->size = resource->size;
    if (block->size == 0) return 1;
    block->data = std::malloc(block->size);
    if (block->data == nullptr) return 1;
    std::memcpy(block->data, resource->data, block->size);
    return 0;
}
