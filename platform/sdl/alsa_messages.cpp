#include "platform/sdl/alsa_messages.h"

#if defined(__linux__)
#include <dlfcn.h>

namespace {

// libasound's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);

void Ignore(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages() {
    // The library SDL loads is this same one: it stays loaded for the
    // program's life, handler and all.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    auto setHandler = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(Ignore);
}
#else
void SilenceAlsaMessages() {}
#endif
