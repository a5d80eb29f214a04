// Every test of this program runs headless and silent, whether ctest starts it
// or a developer does: SDL's offscreen video driver, SDL's dummy audio driver
// and Mesa's software rasteriser, unless the environment already chooses.
// (A list of variables in CTest's ENVIRONMENT does not survive the discovery of
// the test names: only the first one would arrive.)
#include <cstdlib>

namespace {

const bool environmentSet = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

}  // namespace
