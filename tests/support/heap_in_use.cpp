#include "support/heap_in_use.h"

#include <malloc.h>

// glibc's count of the bytes in allocated blocks, those it maps on their own
// included: its mmap threshold rises as such blocks are freed, so the same
// block can move from a mapping into the arena, which the arena's count alone
// would read as growth.
size_t HeapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
