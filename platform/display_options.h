// How the live display shows the 640x480 picture: the kind of window, the
// scaling, the monitor and the pacing.
#pragma once

#include <cstdint>

#include "base/display_settings.h"

enum class WindowKind {
    kDesktopFullscreen,  // borderless over the desktop's own mode, nothing switched
    kModeSwitch,         // the display switched to a 640x480 mode, as the original did
    kWindowed,           // a captioned, resizable window
};

enum class Scaling {
    kSharp,    // largest whole factor, nearest neighbour, then linear to the fitting size
    kSmooth,   // linear straight to the fitting size
    kInteger,  // largest whole factor only, black around
};

struct DisplayOptions {
    WindowKind kind;     // used when OpenDisplay's fullscreen flag is set; 0 always means windowed
    Scaling scaling;
    int32_t windowWidth;   // the window's size in windowed mode (the picture's unless asked)
    int32_t windowHeight;
    int32_t displayIndex;  // 0 is the first monitor
    int vsync;             // 1: in step with the display's refresh; 0: as fast as it can
};

constexpr DisplayOptions kDefaultDisplayOptions = {WindowKind::kDesktopFullscreen, Scaling::kSharp,
                                                   kDisplaySettings.width, kDisplaySettings.height, 0, 1};
