// Makes the intro's built-in pictures, always the same bytes for the same
// source: the green liquid background, the glyph sheet, the two logos, the
// glow sprite and the program icon. Usage: quenmar_pictures OUTPUT_DIR
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "glyph_shapes.inc"
#include "lettering.h"
#include "picture_writer.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kGroupName = "VORLASK";

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Colour Add(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
float Length2(float x, float y) { return std::sqrt(x * x + y * y); }

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A colour ramp through evenly spaced stops.
template <size_t N>
Colour Ramp(const Colour (&stops)[N], float t) {
    const float f = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(N - 1);
    const size_t i = std::min(static_cast<size_t>(f), N - 2);
    return Mix(stops[i], stops[i + 1], f - static_cast<float>(i));
}

// Small deterministic hash, for frost and sparkle placement.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

void SetPixel(Canvas& canvas, int x, int y, Colour c) {
    float* p = CanvasPixel(canvas, x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// The liquid's brightness and that of its caustic veins.
constexpr float kLiquidDepth = 0.64f;
constexpr float kVeinStrength = 0.32f;

// The liquid at phase (u, v), each running 0 to 2 pi across the picture.
Colour LiquidAt(float u, float v) {
    const Colour stops[] = {{0.0f, 0.03f, 0.015f}, {0.01f, 0.13f, 0.05f}, {0.04f, 0.34f, 0.1f}, {0.24f, 0.66f, 0.18f},
                            {0.66f, 0.92f, 0.45f}};
    // Two rounds of domain warping make the sines flow like stirred liquid.
    const float u1 = u + 0.55f * std::sin(v + 2.0f * u + 0.4f) + 0.3f * std::sin(3.0f * v - u + 1.7f);
    const float v1 = v + 0.5f * std::sin(2.0f * u - v + 2.3f) + 0.25f * std::sin(u + 2.0f * v + 0.2f);
    const float u2 = u1 + 0.35f * std::sin(3.0f * v1 + 2.0f * u1 + 1.1f);
    const float v2 = v1 + 0.35f * std::sin(4.0f * u1 - v1 + 0.6f);
    const float plasma = 0.5f * std::sin(2.0f * u2 + v2) + 0.3f * std::sin(3.0f * v2 - u2 + 1.9f) +
                         0.2f * std::sin(5.0f * u2 + 3.0f * v2 + 0.7f);
    // Caustic veins: thin bright ridges where a fast phase crosses zero.
    const float phase = 6.0f * u2 + 3.0f * v2 + 2.2f * plasma;
    const float vein = std::pow(1.0f - std::fabs(std::sin(phase)), 9.0f);
    const float ripple = std::pow(1.0f - std::fabs(std::sin(9.0f * u1 - 5.0f * v2 + 3.0f * plasma)), 14.0f);
    const float level = Smooth(-1.0f, 1.0f, plasma);
    // Kept dark and its veins dim, so the sprites' cores and the thin shapes
    // (the cloud, the flat grid, the word-mark) stand out in front of it.
    Colour c = Scale(Ramp(stops, 0.1f + 0.6f * level), kLiquidDepth);
    c = Add(c, Scale(Colour{0.3f, 0.8f, 0.28f}, kVeinStrength * vein * (0.35f + level)));
    return Add(c, Scale(Colour{0.45f, 0.85f, 0.4f}, 0.5f * kVeinStrength * ripple * level));
}

// 103: marbled green liquid. Every term is periodic over the picture, so the
// texture tiles seamlessly when the zooming background shows its repeats.
int MakeBackground(const std::string& dir) {
    Canvas canvas = MakeCanvas(512, 256, 3);
    // 3 x 3 samples a pixel keep the thin veins smooth instead of dotted.
    constexpr int kSub = 3;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            Colour sum = {0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub;
                    const float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub;
                    sum = Add(sum, LiquidAt(2.0f * kPi * fx / 512.0f, 2.0f * kPi * fy / 256.0f));
                }
            }
            SetPixel(canvas, x, y, Scale(sum, 1.0f / (kSub * kSub)));
        }
    }
    return WriteJpeg(canvas, dir + "/background.jpg", JpegKind::Progressive, 88, TJSAMP_420);
}

// Font row (0 to kShapeHeight - 1) seen at height fy in a cell, from the
// cell's top, or -1 in the margin. The capitals (font rows 2 to 11) are
// stretched to 12 of the cell's 16 texels, 8.4 screen rows at the text's scale,
// and the descenders (rows 12 to 14) pressed into the 2 texels below them, so
// that a one-texel margin stays black all round the cell and linear filtering
// never borrows from the next one.
int FontRowAt(float fy) {
    constexpr float kTop = 1.0f;          // the margin above the capitals
    constexpr float kCapRows = 10.0f;     // font rows 2 to 11
    constexpr float kCapTexels = 12.0f;
    constexpr float kDescenderRows = 3.0f;
    constexpr float kDescenderTexels = 2.0f;
    if (fy < kTop) return -1;
    if (fy < kTop + kCapTexels) return 2 + static_cast<int>(std::floor((fy - kTop) * kCapRows / kCapTexels));
    const float below = fy - kTop - kCapTexels;
    if (below < kDescenderTexels) return 12 + static_cast<int>(std::floor(below * kDescenderRows / kDescenderTexels));
    return -1;
}

// 104: the glyph sheet, light glyphs on black. The 9-pixel font shapes are
// widened to 12 pixels and centred, so the letters fill about 11 of the 16
// pixels of a cell and stand more than a pixel apart at the 12-unit pen
// advance; vertically they are stretched as FontRowAt says.
int MakeGlyphSheet(const std::string& dir) {
    Canvas canvas = MakeCanvas(256, 128, 3);
    constexpr int kSub = 4;
    constexpr float kLeft = 2.0f;
    constexpr float kStretch = 12.0f / static_cast<float>(kShapeWidth);
    for (int i = 0; i < 128; ++i) {
        const int cellX = (i % 16) * 16, cellY = (i / 16) * 16;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                int lit = 0;
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        const float fx = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub - kLeft) / kStretch;
                        const int row = FontRowAt(static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub);
                        const int col = static_cast<int>(std::floor(fx));
                        if (col < 0 || col >= kShapeWidth || row < 0 || row >= kShapeHeight) continue;
                        if (i == 95) {  // code 127: an outlined box
                            const bool edge = (col == 1 || col == 7) ? (row >= 2 && row <= 11)
                                                                     : (col > 1 && col < 7 && (row == 2 || row == 11));
                            lit += edge ? 1 : 0;
                        } else {
                            lit += (kGlyphShapes[i][row] >> (kShapeWidth - 1 - col)) & 1;
                        }
                    }
                }
                const float cover = static_cast<float>(lit) / (kSub * kSub);
                SetPixel(canvas, cellX + x, cellY + y, {cover, cover, cover});
            }
        }
    }
    return WriteJpeg(canvas, dir + "/glyphs.jpg", JpegKind::Baseline, 95, TJSAMP_444);
}

struct LogoStyle {
    Colour chrome[6];   // top to bottom of the letters
    Colour rim;         // thin bright edge just inside the strokes
    Colour outline;     // dark border just outside
    Colour glow;        // soft halo around the word
    float glowRadius;   // pixels
    float frost;        // strength of the icy speckle
};

// Shades one pixel of the lettering. d is the signed distance in pixels, (nx,
// ny) the outward normal of the strokes, t the height within the letters from
// the top (0) to the bottom (1).
Colour ShadeLettering(const LogoStyle& style, float d, float nx, float ny, float t, float speckle) {
    const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
    // Glow and outline outside the strokes.
    const float outside = std::max(d, 0.0f);
    Colour background = Scale(style.glow, std::exp(-outside / style.glowRadius) * 0.75f);
    background = Mix(background, style.outline, std::clamp(1.6f - outside, 0.0f, 1.0f) * 0.85f);
    // Chrome inside: the ramp, a bevel lit from the upper left, a bright rim.
    Colour fill = Ramp(style.chrome, t);
    const float bevel = Smooth(0.0f, 3.5f, -d);
    const float light = -0.6f * nx + 0.8f * ny;  // ny points up
    fill = Add(fill, Scale(Colour{1.0f, 1.0f, 1.0f}, (1.0f - bevel) * std::max(light, 0.0f) * 0.55f));
    fill = Scale(fill, 1.0f - (1.0f - bevel) * std::max(-light, 0.0f) * 0.45f);
    const float rim = std::exp(-std::pow((-d - 1.0f) / 0.7f, 2.0f));
    fill = Mix(fill, style.rim, 0.55f * rim);
    fill = Add(fill, Scale(Colour{1.0f, 1.0f, 1.0f}, style.frost * speckle));
    return Mix(background, fill, cover);
}

// A four-pointed lens sparkle centred at (cx, cy).
float Sparkle(float x, float y, float cx, float cy, float size) {
    const float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    const float arms = std::exp(-dx / size - dy * 2.2f) + std::exp(-dy / (0.6f * size) - dx * 2.2f);
    const float core = std::exp(-(dx * dx + dy * dy) / (0.35f * size));
    return arms * 0.8f + core;
}

// Rows and columns at a logo's edges that stay black, and the band over which
// the glow fades out inside them; wide enough that the JPEG's 8 x 8 blocks
// carry no glow into the edge pixels.
constexpr float kEdgeBlack = 3.0f;
constexpr float kEdgeFade = 10.0f;

struct Placement {
    float left, baseline, scale, slant;
};

// Distance (pixels) and outward normal of the lettering at a pixel centre.
void LetteringAt(const Placement& at, float px, float py, float* d, float* nx, float* ny, float* ly) {
    auto distance = [&at](float x, float y) {
        const float wy = (at.baseline - y) / at.scale;
        const float wx = (x - at.left) / at.scale - at.slant * wy;
        return WordDistance(kGroupName, wx, wy) * at.scale;
    };
    *d = distance(px, py);
    const float e = 0.35f;
    const float gx = distance(px + e, py) - distance(px - e, py);
    const float gy = distance(px, py - e) - distance(px, py + e);  // up is -y in pixels
    const float g = std::sqrt(gx * gx + gy * gy) + 1e-6f;
    *nx = gx / g;
    *ny = gy / g;
    *ly = (at.baseline - py) / at.scale;
}

// Brings glow and sparkles to black towards the canvas's edges, so that no
// edge of the bitmap shows against the black screen around it.
float EdgeFade(float px, float py, float width, float height) {
    const float edge = std::min(std::min(px, width - px), std::min(py, height - py));
    return Smooth(kEdgeBlack, kEdgeBlack + kEdgeFade, edge);
}

// Where the lettering goes inside a logo's canvas: the horizontal centre of
// the word's strokes, and the height of its capitals, in canvas pixels.
struct LogoLayout {
    float centreX;
    float scale;
};

// The credits logo is drawn 450 pixels wide from screen x 110; its lettering is
// centred on x 320, the credits text's centre: (320 - 110) * 256 / 450.
constexpr LogoLayout kCreditsLayout = {118.0f, 29.0f};
// The scene logo stands at its own size; the word sits in the middle.
constexpr LogoLayout kSceneLayout = {128.0f, 30.0f};

// 105 and 107: the group's name, chrome lettering with outline and glow, its
// reflection fading away below, and a few sparkles.
int MakeLogo(const std::string& path, const LogoStyle& style, const LogoLayout& layout, int seed, float sparkleX,
             float sparkleY) {
    Canvas canvas = MakeCanvas(256, 128, 3);
    const float scale = layout.scale;
    const float slant = 0.16f;
    // The strokes reach kStrokeRadius past the skeletons; the slant leans the
    // tops right by slant x cap height, so the box's centre moves by half that.
    const float inkWidth = (WordWidth(kGroupName) + 2.0f * kStrokeRadius) * scale;
    const float lean = slant * (1.0f + 2.0f * kStrokeRadius) * scale;
    const float inkLeft = layout.centreX - 0.5f * (inkWidth + lean) + slant * kStrokeRadius * scale;
    const Placement at = {inkLeft + kStrokeRadius * scale, 78.0f, scale, slant};
    const float top = 1.0f + kStrokeRadius, bottom = -kStrokeRadius;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float d, nx, ny, ly;
            LetteringAt(at, px, py, &d, &nx, &ny, &ly);
            const float t = (top - ly) / (top - bottom);
            const float speckle = Hash(x, y, seed) > 0.96f ? Hash(y, x, seed + 1) : 0.0f;
            Colour c = ShadeLettering(style, d, nx, ny, t, speckle);
            // The reflection: the lettering mirrored about the baseline's shadow line.
            const float mirrorLine = at.baseline + kStrokeRadius * scale + 3.0f;
            if (py > mirrorLine) {
                float rd, rnx, rny, rly;
                LetteringAt(at, px, 2.0f * mirrorLine - py, &rd, &rnx, &rny, &rly);
                const float fade = 0.32f * std::exp(-(py - mirrorLine) / 11.0f);
                const float rt = (top - rly) / (top - bottom);
                const Colour r = ShadeLettering(style, rd, rnx, -rny, rt, 0.0f);
                c = Add(Scale(c, 1.0f - 0.3f * fade), Scale(r, fade));
            }
            const float spark = Sparkle(px, py, sparkleX, sparkleY, 10.0f) + 0.6f * Sparkle(px, py, 256.0f - sparkleX * 0.8f, 84.0f, 7.0f);
            c = Add(c, Scale(Mix(style.rim, Colour{1, 1, 1}, 0.6f), spark));
            SetPixel(canvas, x, y, Scale(c, EdgeFade(px, py, 256.0f, 128.0f)));
        }
    }
    // Full-resolution colour: halved chroma would smear the blue glow back
    // towards the edges.
    return WriteJpeg(canvas, path, JpegKind::Baseline, 92, TJSAMP_444);
}

constexpr LogoStyle kCreditsStyle = {
    {{0.82f, 0.9f, 1.0f}, {0.36f, 0.55f, 1.0f}, {0.1f, 0.2f, 0.7f}, {0.02f, 0.05f, 0.32f}, {0.15f, 0.35f, 0.95f}, {0.55f, 0.75f, 1.0f}},
    {0.75f, 0.88f, 1.0f},
    {0.0f, 0.01f, 0.06f},
    {0.08f, 0.25f, 1.0f},
    7.0f,
    0.0f,
};

constexpr LogoStyle kSceneStyle = {
    {{1.0f, 1.0f, 1.0f}, {0.78f, 0.95f, 1.0f}, {0.5f, 0.8f, 0.96f}, {0.22f, 0.5f, 0.75f}, {0.55f, 0.85f, 1.0f}, {0.85f, 0.97f, 1.0f}},
    {0.95f, 1.0f, 1.0f},
    {0.0f, 0.03f, 0.07f},
    {0.2f, 0.65f, 1.0f},
    5.0f,
    0.35f,
};

// 106: a soft light spot, a white pinpoint in a cyan-blue halo that reaches
// black before the picture's edge, so the corner blocks are pure black. The
// halo carries little red, so where sprites crowd (the circle seen edge-on)
// their sum saturates to icy cyan and only the narrow cores reach white:
// beads on a string rather than a white tube. A lone sprite's centre stays white.
int MakeGlow(const std::string& dir) {
    Canvas canvas = MakeCanvas(64, 64, 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float dx = (static_cast<float>(x) - 31.5f) / 30.0f, dy = (static_cast<float>(y) - 31.5f) / 30.0f;
            const float r2 = dx * dx + dy * dy;
            const float halo = r2 >= 1.0f ? 0.0f : std::pow(1.0f - r2, 3.0f);
            const float core = std::exp(-r2 / 0.018f);
            Colour c = Add(Scale(Colour{0.25f, 0.75f, 1.0f}, halo), Scale(Colour{1.0f, 0.95f, 1.0f}, core));
            SetPixel(canvas, x, y, c);
        }
    }
    return WriteJpeg(canvas, dir + "/glow.jpg", JpegKind::Baseline, 92, TJSAMP_444);
}

// 101: the program icon, the chrome V of the logo glowing on a rounded
// night-blue tile with a glow sprite behind it; transparent outside the tile.
int MakeIcon(const std::string& dir) {
    Canvas canvas = MakeCanvas(256, 256, 4);
    const float scale = 140.0f;
    LogoStyle style = kCreditsStyle;
    style.glowRadius = 14.0f;
    auto distance = [scale](float qx, float qy) {
        return WordDistance("V", (qx - 128.0f) / scale + 0.33f, (200.0f - qy) / scale) * scale;
    };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = distance(px, py);
            const float e = 0.35f;
            const float gx = distance(px + e, py) - distance(px - e, py);
            const float gy = distance(px, py - e) - distance(px, py + e);
            const float g = std::sqrt(gx * gx + gy * gy) + 1e-6f;
            const float ly = (200.0f - py) / scale;
            const float t = (1.0f + kStrokeRadius - ly) / (1.0f + 2.0f * kStrokeRadius);
            Colour c = ShadeLettering(style, d, gx / g, gy / g, t, 0.0f);
            // The tile: a rounded square with a faint light spot behind the letter.
            const float qx = std::fabs(px - 128.0f) - 84.0f, qy = std::fabs(py - 128.0f) - 84.0f;
            const float tile = Length2(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - 40.0f;
            const float rx = (px - 128.0f) / 110.0f, ry = (py - 118.0f) / 110.0f;
            const float spot = std::exp(-(rx * rx + ry * ry) * 2.5f);
            const Colour backdrop = Add(Colour{0.01f, 0.015f, 0.06f}, Scale(Colour{0.05f, 0.12f, 0.45f}, spot));
            c = Add(c, Scale(backdrop, std::clamp(0.5f + d, 0.0f, 1.0f)));
            c = Add(c, Scale(Colour{0.8f, 0.9f, 1.0f}, 0.8f * Sparkle(px, py, 168.0f, 66.0f, 14.0f)));
            float* p = CanvasPixel(canvas, x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = std::clamp(0.5f - tile, 0.0f, 1.0f);
        }
    }
    return WritePng(canvas, dir + "/quenmar-intro-256.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int failed = 0;
    failed |= MakeBackground(dir);
    failed |= MakeGlyphSheet(dir);
    failed |= MakeLogo(dir + "/credits-logo.jpg", kCreditsStyle, kCreditsLayout, 5, 30.0f, 46.0f);
    failed |= MakeGlow(dir);
    failed |= MakeLogo(dir + "/scene-logo.jpg", kSceneStyle, kSceneLayout, 7, 163.0f, 44.0f);
    failed |= MakeIcon(dir);
    if (failed != 0) std::fprintf(stderr, "writing the pictures failed\n");
    return failed;
}
