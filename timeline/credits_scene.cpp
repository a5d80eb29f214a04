#include "timeline/credits_scene.h"

#include <GL/gl.h>

#include "assets/asset_loader.h"
#include "assets/pixel_image.h"
#include "base/display_settings.h"
#include "render/font.h"
#include "timeline/colour_fader.h"

namespace {


struct CreditsLine {
    int32_t x;
    int32_t belowBase;  // display units under the page's first line
    const char* text;
};

constexpr int kMostLinesOnAPage = 7;

struct CreditsPage {
    int lineCount;
    CreditsLine lines[kMostLinesOnAPage];
};

// The x positions are fixed: with the font's 12-unit advance they centre each
// line on x = 320. Within a group lines are 20 apart, a further role 40 below.
constexpr CreditsPage kPages[kCreditsPageCount] = {
    {1, {{180, 0, "Vorlask proudly presents"}}},
    {1, {{260, 0, "Quenmar #1"}}},
    {4, {{266, 0, "Zine Code"}, {272, 20, "Plomwert"}, {272, 60, "Zine GFX"}, {290, 80, "grisk"}}},
    {3, {{236, 0, "Installer Code"}, {272, 20, "Plomwert"}, {290, 40, "Jurvo"}}},
    {7,
     {{260, 0, "Intro Code"},
      {302, 20, "qe7"},
      {266, 60, "Intro GFX"},
      {302, 80, "RUV"},
      {272, 100, "VormideX"},
      {266, 140, "Intro MSX"},
      {248, 160, "Velvet Nimra"}}},
};

struct CreditsState {
    int pageIndex;
};

CreditsState credits = {};

}  // namespace

int CreditsScene() {
    if (credits.pageIndex >= kCreditsPageCount) return 1;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Drawn under whatever blending the last flash left; the frame behind it is black.
    DrawBitmap(&assets.creditsLogo, 110, 120, 450, 150);
    // Leaves blending on with (GL_ONE, GL_ONE), depth writes on, smooth shading.
    if (DrawFader(CreditsFader(), DrawCreditsPage) != 0) {
        ++credits.pageIndex;
        StartCreditsFader();
    }
    return 0;
}

int32_t CreditsTextBase(int32_t displayHeight) { return displayHeight / 2 - 40; }

void DrawCreditsPage() {
    if (credits.pageIndex < 0 || credits.pageIndex >= kCreditsPageCount) return;
    const int32_t base = CreditsTextBase(kDisplaySettings.height);
    const CreditsPage& page = kPages[credits.pageIndex];
    // The whole page in one batch; it leaves the glyph sheet bound and the modelview matrix selected.
    PrintedLine lines[kMostLinesOnAPage] = {};
    for (int i = 0; i < page.lineCount; ++i) {
        const CreditsLine& line = page.lines[i];
        lines[i] = {line.x, base - line.belowBase, line.text};
    }
    PrintTextLines(lines, page.lineCount);
}

int CreditsPageIndex() { return credits.pageIndex; }

void ResetCreditsScene() { credits = {}; }
