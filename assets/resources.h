// Private copies of the resources built into the program. Copies are heap
// blocks (malloc) owned by whoever holds them, and released with free.
#pragma once

#include "assets/resource_block.h"

// A copy of the RCDATA resource with this identifier; `data` is null when it
// cannot be had, and `size` then means nothing.
ResourceBlock LoadResourceCopy(int id);

// Copies resource `name` of `type` into the record, storing the size as soon as
// it is known and the block as soon as it exists. 0 on success; 1 on failure or
// for a null record.
int LoadResourceBlock(ResourceBlock* block, int name, int type);
