/*
 * Fills a buffer from the kernel's random generator; a partial fill counts as failure.
 */
#include "platform/platform.h"

#include <sys/random.h>

int RandomBytes(unsigned char* bytes, size_t count) {
    return getrandom(bytes, count, 0) == static_cast<ssize_t>(count) ? 0 : 1;
}
