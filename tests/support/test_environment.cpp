// Every test of this program runs headless and silent, whether ctest starts it
// or a developer does: SDL's offscreen video driver, SDL's dummy audio driver
// and Mesa's software rasteriser, unless the environment already chooses.
// (A list of variables in CTest's ENVIRONMENT does not survive the discovery of
// the test names: only the first one would arrive.)
#include "support/test_environment.h"

#include <cstdlib>

void SetVariable(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name) != nullptr) return;
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

void UnsetVariable(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

namespace {

void SetUnlessSet(const char* name, const char* value) { SetVariable(name, value, 0); }

const bool environmentSet = [] {
#if !defined(_WIN32)
    // Windows has no offscreen driver with GL: its own driver's hidden window serves.
    SetUnlessSet("SDL_VIDEODRIVER", "offscreen");
#endif
    SetUnlessSet("SDL_AUDIODRIVER", "dummy");
    SetUnlessSet("LIBGL_ALWAYS_SOFTWARE", "1");
    return true;
}();

}  // namespace
