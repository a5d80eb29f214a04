/*
 * Turns the page's name and value arguments into the one capture frame to draw, or into a one-line
 * refusal. The raw texts are gathered by name first, then parsed with the rate ahead of the frame,
 * because the highest frame number depends on the rate. The first problem found ends the read, so
 * the options are complete only when 0 is returned.
 */
#include "web/page_options.h"

#include <cstring>

#include "capture/capture_options.h"

namespace {

// Pointers into argv, not copies; null means the parameter was not given.
struct GivenValues {
    const char* fps;
    const char* frame;
    const char* startTick;
};

std::string RateText(const FrameRate& rate) {
    std::string text = std::to_string(rate.numerator);
    if (rate.denominator != 1) text += "/" + std::to_string(rate.denominator);
    return text;
}

}  // namespace

int ReadPageOptions(int argc, const char* const* argv, PageOptions* options, std::string* refusal) {
    GivenValues given = {};
    for (int i = 1; i < argc; i += 2) {
        const char* name = argv[i];
        const char** slot = nullptr;
        if (std::strcmp(name, "--fps") == 0) slot = &given.fps;
        else if (std::strcmp(name, "--frame") == 0) slot = &given.frame;
        else if (std::strcmp(name, "--start-tick") == 0) slot = &given.startTick;
        // Shown as in the page's address: "--fps" becomes "?fps=".
        const std::string parameter = std::string("?") + (name[0] == '-' && name[1] == '-' ? name + 2 : name) + "=";
        // A known name left last without a value is refused here too, before argv[i + 1] is read.
        if (slot == nullptr || i + 1 >= argc) {
            *refusal = parameter + " is not a parameter of this page (?fps=N[/D]&frame=K&start-tick=T)";
            return 1;
        }
        // As on the command line, each may be given once rather than one of two silently winning.
        if (*slot != nullptr) {
            *refusal = parameter + " is given twice (each parameter may be given once)";
            return 1;
        }
        *slot = argv[i + 1];
    }
    *options = {};
    options->rate = {60, 1};
    if (given.fps != nullptr && ParseFrameRate(given.fps, &options->rate) != 0) {
        *refusal = std::string("?fps=") + given.fps +
                   " is not a frame rate (N or N/D, up to 1000 fps: 60, 25, 30000/1001)";
        return 1;
    }
    if (given.startTick != nullptr && ParseTick(given.startTick, &options->startTick) != 0) {
        *refusal = std::string("?start-tick=") + given.startTick + " is not a tick count (0 to 4294967295 ms)";
        return 1;
    }
    // Once any pair has been accepted, a missing frame means fps or start-tick was given; with
    // both, the line names fps.
    if (given.frame == nullptr) {
        *refusal = std::string(given.fps != nullptr ? "?fps=" : "?start-tick=") +
                   " needs ?frame=K, the frame of the capture timeline to draw";
        return 1;
    }
    if (ParseCaptureFrame(given.frame, options->rate, &options->frame) != 0) {
        *refusal = std::string("?frame=") + given.frame + " is not a frame number (0 to " +
                   std::to_string(LastCaptureFrame(options->rate)) + " at " + RateText(options->rate) +
                   " fps, the longest capture: " + std::to_string(kMaxCaptureSeconds) + " s)";
        return 1;
    }
    return 0;
}
