#include "support/heap_in_use.h"

#include <malloc.h>

// The C library's heap walked block by block: the sizes of those in use.
size_t HeapBytesInUse() {
    _HEAPINFO block = {};
    size_t used = 0;
    int status = _HEAPOK;
    while ((status = _heapwalk(&block)) == _HEAPOK) {
        if (block._useflag == _USEDENTRY) used += block._size;
    }
    return status == _HEAPEND ? used : 0;
}
