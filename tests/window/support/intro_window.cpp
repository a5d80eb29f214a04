/*
 * Builds the environment and argument list for the program under test and passes both to
 * StartChild, handing the resulting ChildProcess to the caller.
 */
#include "window/support/intro_window.h"

EnvChanges IntroEnvironment(const XvfbSession& x, const EnvChanges& extra) {
    EnvChanges env = {x.displayVariable(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                      kChildSanitizerOptions};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

ChildProcess StartIntro(const XvfbSession& x, const std::vector<std::string>& arguments, const EnvChanges& extra) {
    // The binary is argv[0], so the caller's arguments start at index 1.
    std::vector<std::string> argv = {QUENMAR_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return StartChild(argv, IntroEnvironment(x, extra));
}
