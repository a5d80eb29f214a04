// The compiled-in display settings and window title.
#pragma once

#include <cstdint>

struct DisplaySettings {
    int32_t width;
    int32_t height;
    int32_t colourBits;
    int32_t fullscreen;  // nonzero: a borderless window over a 640x480 mode; 0: a captioned window
};

#ifndef QUENMAR_FULLSCREEN
#define QUENMAR_FULLSCREEN 1
#endif

constexpr DisplaySettings kDisplaySettings = {640, 480, 16, QUENMAR_FULLSCREEN};
constexpr const char* kWindowTitle = "Quenmar#1 intro";
