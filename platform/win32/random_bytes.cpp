/*
 * Fills a buffer from the system's preferred random generator; 0 means success.
 */
#include "platform/platform.h"

#include <windows.h>
#include <bcrypt.h>

int RandomBytes(unsigned char* bytes, size_t count) {
    return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0 ? 0 : 1;
}
