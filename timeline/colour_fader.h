// The timed additive colour flash: rises towards its target for half its
// duration, falls back for the other half, then reports finished.
#pragma once

#include "base/tick_timer.h"

struct ColourFader {
    float colour[3];
    float target[3];
    float delta[3];
    float alpha;
    uint32_t duration;
    int started;
    TickTimer phaseTimer;
    TickTimer stepTimer;
};

// Starts a flash from the colour already in the record, over `duration` ms.
// The caller fills colour, target, alpha and duration first (duration at least
// the 40 ms step). 0; 1 for a null record.
int StartFader(ColourFader* fader);

// One frame of the flash: 1 once its duration has passed (nothing drawn), else
// takes at most one step and draws, through `content` in the flash colour or,
// for null, as a large untextured quad 1 unit in front of the current matrix.
// Leaves depth writes on, blending on with (GL_ONE, GL_ONE), the shade model smooth.
int DrawFader(ColourFader* fader, void (*content)());

// How long each of the show's two flashes lasts, in ms.
inline constexpr uint32_t kCreditsFlashDuration = 4700;  // one per credits page
inline constexpr uint32_t kLogoFlashDuration = 6000;     // the transition

// The two flashes of the show: load the preset (from black) and start it. 0.
int StartCreditsFader();
int StartLogoFader();

// The two preset records, for the scenes that read their timers and for tests.
ColourFader* CreditsFader();
ColourFader* LogoFader();

// Both records back to zero (never started), for a fresh show.
void ResetFaders();
