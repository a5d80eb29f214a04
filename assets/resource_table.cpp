#include "assets/resource_table.h"

namespace {

struct ResourceTableState {
    int hidden[8];
    int hiddenCount;
};

ResourceTableState table = {};

bool IsHidden(int id) {
    for (int i = 0; i < table.hiddenCount; ++i) {
        if (table.hidden[i] == id) return true;
    }
    return false;
}

}  // namespace

const EmbeddedResource* FindEmbeddedResource(int id, int type) {
    if (IsHidden(id)) return nullptr;
    for (const EmbeddedResource* r = kEmbeddedResources; r->data != nullptr; ++r) {
        if (r->id == id && r->type == type) return r;
    }
    return nullptr;
}

void HideResource(int id) {
    if (IsHidden(id) || table.hiddenCount == static_cast<int>(sizeof table.hidden / sizeof table.hidden[0])) return;
    table.hidden[table.hiddenCount++] = id;
}

void ShowAllResources() { table = {}; }
