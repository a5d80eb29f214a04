// Every test of this program runs headless and silent, whether ctest starts it
// or a developer does: SDL's offscreen video driver, SDL's dummy audio driver
// and Mesa's software rasteriser, unless the environment already chooses.
// (A list of variables in CTest's ENVIRONMENT does not survive the discovery of
// the test names: only the first one would arrive.)
#include <cstdlib>

namespace {

void SetUnlessSet(const char* name, const char* value) {
    if (std::getenv(name) != nullptr) return;
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

const bool environmentSet = [] {
    SetUnlessSet("SDL_VIDEODRIVER", "offscreen");
    SetUnlessSet("SDL_AUDIODRIVER", "dummy");
    SetUnlessSet("LIBGL_ALWAYS_SOFTWARE", "1");
    return true;
}();

}  // namespace
