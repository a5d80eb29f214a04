// The intro in a browser page: the display opened on the page's canvas through
// the platform edge, the music started, then one frame of the show per
// animation frame of the browser, presented as on the desktop. Esc or F12 ends
// the show and the page offers to play it again; F or a double click toggles
// fullscreen; while the tab is hidden nothing is drawn (the show's clock and
// the music go on), as while the desktop's window has lost the focus. The
// page's parameters ask for one frame of the capture timeline instead; a value
// the capture would not take is refused in a line on the page.
#include <GL/gl.h>
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/event_handler.h"
#include "assets/music.h"
#include "base/display_settings.h"
#include "base/frame_clock.h"
#include "base/tick_source.h"
#include "platform/platform.h"
#include "timeline/show_frame.h"
#include "timeline/show_reset.h"
#include "web/page_options.h"

// In web/page_library.js: referenced here so that the linker takes them in.
extern "C" void quenmar_use_gl_queries();
extern "C" void quenmar_use_sdl_audio_helpers();

// The page's lines: a refused parameter, the replay's progress, the frame drawn.
EM_JS(void, quenmar_show_refusal, (const char* text), { Module.showRefusal(UTF8ToString(text)); });
EM_JS(void, quenmar_show_progress, (const char* text), { Module.showProgress(UTF8ToString(text)); });
EM_JS(void, quenmar_show_exact_frame, (const char* frame), { Module.showExactFrame(UTF8ToString(frame)); });

namespace {

struct PageState {
    // The frame-exact mode: frame `options.frame` of the capture timeline.
    int exact;
    PageOptions options;
    uint64_t replayed;  // frames before it run so far
    int ended;          // Esc or F12 ended the show; the end screen is up
};

PageState page = {};

// As the desktop's close sequence: the music and the audio device first. The
// page then covers the canvas with its end screen.
void EndShow() {
    if (page.ended != 0) return;
    page.ended = 1;
    ShutdownMusic();
    EM_ASM({ Module.showEndScreen(); });
}

void PageFrame() {
    PlatformEvent event;
    while (PollPlatformEvent(&event) != 0) HandlePlatformEvent(event);
    if (page.ended != 0 || !IsDisplayActive()) return;
    RenderFrame();
    PresentDisplay();
}

// A replay slice ends once it has run this long, so that the browser gets
// the control back well within 100 ms even after a slow frame (a scene's
// first one takes some 30 ms).
constexpr double kReplaySliceMs = 25;

void ShowProgress() {
    const uint64_t percent = page.replayed * 100 / page.options.frame;
    const std::string text =
        "replaying to frame " + std::to_string(page.options.frame) + ": " + std::to_string(percent) + "%";
    quenmar_show_progress(text.c_str());
}

// Draws frame K exactly as `--capture DIR --fps N/D --start-tick T` writes it:
// frames 0 to K-1 are run through a 1x1 scissor (the show's state depends on
// every frame it ran), a slice of them per call of the main loop; frame K is
// drawn whole and presented, then the page is told.
void ExactFrame() {
    const PageOptions& options = page.options;
    const double started = emscripten_get_now();
    while (page.replayed < options.frame && emscripten_get_now() - started < kReplaySliceMs) {
        SetManualTicks(options.startTick + static_cast<uint32_t>(CaptureFrameTime(options.rate, page.replayed)));
        RenderFrame();
        ++page.replayed;
    }
    if (page.replayed < options.frame) {
        ShowProgress();
        return;
    }
    emscripten_cancel_main_loop();
    glDisable(GL_SCISSOR_TEST);
    SetManualTicks(options.startTick + static_cast<uint32_t>(CaptureFrameTime(options.rate, options.frame)));
    RenderFrame();
    PresentDisplay();
    quenmar_show_exact_frame(std::to_string(options.frame).c_str());
}

}  // namespace

// The end screen's "play again", from the click that lets the browser start
// the sound: the show's one fresh-start reset (the scenes, the random sequence
// the shapes are drawn from, the assets, the clock), then start-up's own steps:
// the audio device, and InitGraphics, which loads the assets again, starts the
// music from its first row and the first flash.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_play_again() {
    if (page.ended == 0) return;
    ResetShow();
    // Blending outlives the show's operations; a fresh context has it off.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    InitMusic();
    InitGraphics();
    page.ended = 0;
}

int main(int argc, char** argv) {
    quenmar_use_gl_queries();
    quenmar_use_sdl_audio_helpers();
    if (argc > 1) {
        std::string refusal;
        if (ReadPageOptions(argc, argv, &page.options, &refusal) != 0) {
            std::printf("quenmar-intro: %s\n", refusal.c_str());
            quenmar_show_refusal(refusal.c_str());
            return 1;
        }
        page.exact = 1;
    }
    // A close request (Esc, F12) brings up the end screen; the cursor stays.
    HostShowIn({EndShow, 0});
    const int code = OpenDisplay(HandlePlatformEvent, kWindowTitle, kDisplaySettings.width, kDisplaySettings.height,
                                 kDisplaySettings.colourBits, kDisplaySettings.fullscreen);
    if (code != 0) {
        ShowStartupError(code);
        CloseDisplay();
        return 1;
    }
    if (page.exact != 0) {
        UseManualTickSource(page.options.startTick);
        SetupView(kDisplaySettings.width, kDisplaySettings.height);
        InitGraphics();
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        emscripten_set_main_loop(ExactFrame, 0, 0);
        // Slices back to back rather than one per display refresh, which a hidden tab stops.
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
        return 0;
    }
    InitMusic();
    SetupView(kDisplaySettings.width, kDisplaySettings.height);
    InitGraphics();
    emscripten_set_main_loop(PageFrame, 0, 0);
    return 0;
}
