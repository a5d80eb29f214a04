// How many bytes the program holds on the heap, as the C library's allocator
// counts them, for the tests that check that memory stays flat. 0 where the
// allocator does not say (a sanitizer's allocator in its place).
#pragma once

#include <cstddef>

size_t HeapBytesInUse();
