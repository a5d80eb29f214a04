// The entry point: open the display, start the audio, set up the view and the
// render state, load the assets and run the show until the user quits.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/event_handler.h"
#include "app/main_loop.h"
#include "app/uncaught_failure.h"
#include "app/view.h"
#include "assets/asset_preparation.h"
#include "assets/music.h"
#include "base/display_settings.h"
#include "capture/capture_run.h"
#include "capture/capture_worker.h"
#include "capture/draw/worker_process.h"
#include "platform/platform.h"

namespace {

int RunShow(int fullscreen, const DisplayOptions& options, int mute) {
    // The pictures decode and the module opens while the display does; the
    // loader takes each where it used to make it, and every way out below
    // waits for the thread.
    StartAssetPreparation();
    ChooseDisplayOptions(options);
    HostShowIn({RunCloseSequence, 1});
    const int code = OpenDisplay(HandlePlatformEvent, kWindowTitle, kDisplaySettings.width, kDisplaySettings.height,
                                 kDisplaySettings.colourBits, fullscreen);
    if (code != 0) {
        DiscardPreparedAssets();
        // Without a desktop the box cannot be seen, so the text goes to stderr
        // too, with the cause and what to do.
        PrintStartupError(code);
        ShowStartupError(code);
        CloseDisplay();
        ClosePlatform();
        return 1;
    }
    CatchConsoleStops();  // Ctrl-C in the console closes like the close box
    if (!mute && InitMusic() != 0) {
        std::fprintf(stderr, "quenmar-intro: no sound device could be opened (%s); the show plays silent\n",
                     AudioDeviceError());
    }
    SetupView(kDisplaySettings.width, kDisplaySettings.height);
    InitGraphics();  // the loop runs even when loading failed
    DiscardPreparedAssets();  // what a failed picture left untaken
    const int exitCode = RunMainLoop();
    ReleaseConsoleStops();
    ClosePlatform();
    return exitCode;
}

// A capture's drawing worker: started by the capture with its own command
// line after the option and the two pipe ends (capture_worker.h).
int RunWorker(int argc, char** argv) {
    const int refused = AcceptWorkerStart(argc, argv);
    if (refused != 0) return refused;
    const CommandLine line = ParseCommandLine(argc - 3, argv + 3);
    if (line.action != CommandAction::kCapture) return kExitUsage;
    return RunCaptureWorker(line.capture);
}

}  // namespace

int main(int argc, char** argv) {
    EndOnUncaughtFailure();
    NoteProgramPath(argv[0]);
    UseParentConsole();
    if (argc > 1 && std::strcmp(argv[1], kWorkerOption) == 0) return RunWorker(argc, argv);
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandAction::kHelp:
            PrintUsage(stdout);
            return 0;
        case CommandAction::kVersion:
            PrintVersion(stdout);
            return 0;
        case CommandAction::kUsageError:
            return kExitUsage;
        case CommandAction::kCapture: {
            const std::vector<std::string> args(argv + 1, argv + argc);
            return RunCapture(line.capture, &args);
        }
        case CommandAction::kRunShow:
            break;
    }
    return RunShow(line.windowed ? 0 : kDisplaySettings.fullscreen, line.display, line.mute);
}
