#include "support/heap_in_use.h"

#include <malloc.h>

// glibc's count of the bytes in allocated blocks.
size_t HeapBytesInUse() { return mallinfo2().uordblks; }
