#pragma once

#include <cstdint>

// A private copy of a built-in resource; `data` is owned by the record.
struct ResourceBlock {
    void* data;
    uint32_t size;
};
