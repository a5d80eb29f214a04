// The timed additive colour flash: rises towards its target for half its
// duration, falls back for the other half, then reports finished.
#pragma once

#include "timeline/tick_timer.h"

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

int StartFader(ColourFader* fader);
int DrawFader(ColourFader* fader, void (*content)());
int StartCreditsFader();
int StartLogoFader();
