// Reading back what was drawn.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
};

// The colour of window pixel (x, y), y counted from the bottom.
Rgb ReadPixel(int x, int y);

// The whole 640x480 frame, bottom row first, RGB.
std::vector<unsigned char> ReadFrame();

// Pixels of the frame that are not black.
int CountLitPixels(const std::vector<unsigned char>& frame);

// Writes the current frame to a PNG (top row first), for looking at by eye.
bool SaveFramePng(const std::string& path);
