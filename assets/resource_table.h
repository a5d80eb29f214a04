// The pictures and the music built into the program, found by identifier and type.
// The table itself is generated at build time from resources/resources.list.
#pragma once

#include <cstdint>

constexpr int kResourceTypeRCDATA = 10;
constexpr int kResourceTypeGROUP_ICON = 14;

struct EmbeddedResource {
    int id;
    int type;
    const unsigned char* data;
    uint32_t size;
    const char* fileName;
};

// Ends with an entry whose data is null.
extern const EmbeddedResource kEmbeddedResources[];

// The built-in resource with this identifier and type, or null when none exists.
const EmbeddedResource* FindEmbeddedResource(int id, int type);
