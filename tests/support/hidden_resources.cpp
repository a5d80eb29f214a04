/*
 * Checks a list of up to eight hidden ids before walking the built-in table, which ends at an
 * entry with null data.
 */
#include "support/hidden_resources.h"

#include "assets/resource_table.h"

namespace {

struct HiddenResources {
    int ids[8];
    int count;
};

HiddenResources hidden = {};

bool IsHidden(int id) {
    for (int i = 0; i < hidden.count; ++i) {
        if (hidden.ids[i] == id) return true;
    }
    return false;
}

}  // namespace

const EmbeddedResource* FindEmbeddedResource(int id, int type) {
    // Hiding goes by id alone, whatever the type.
    if (IsHidden(id)) return nullptr;
    for (const EmbeddedResource* r = kEmbeddedResources; r->data != nullptr; ++r) {
        if (r->id == id && r->type == type) return r;
    }
    return nullptr;
}

void HideResource(int id) {
    // A repeat or a ninth id changes nothing.
    if (IsHidden(id) || hidden.count == static_cast<int>(sizeof hidden.ids / sizeof hidden.ids[0])) return;
    hidden.ids[hidden.count++] = id;
}

void ShowAllResources() { hidden = {}; }
