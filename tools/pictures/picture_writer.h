// Writes the generated pictures: JPEG through TurboJPEG, PNG through libpng.
#pragma once

#include <string>
#include <vector>

// A picture being made: linear RGB (or RGBA) floats, 0 to 1, top row first.
struct Canvas {
    int width;
    int height;
    int channels;
    std::vector<float> values;
};

Canvas MakeCanvas(int width, int height, int channels);
float* CanvasPixel(Canvas& canvas, int x, int y);

enum class JpegKind { Baseline, Progressive };

// 0 on success, 1 on failure. Subsampling is a TurboJPEG TJSAMP_* value.
int WriteJpeg(const Canvas& canvas, const std::string& path, JpegKind kind, int quality, int subsampling);
int WritePng(const Canvas& canvas, const std::string& path);
