// Scene 1: the pale green transition flash; from its midpoint the background and
// the particle scene appear beneath it.
#pragma once

// One frame: 0 while the logo flash runs; 1 on the frame on which it has run its
// full duration (that frame draws the background and the particles, no flash).
int LogoScene();

// The alpha of the extra background layer: up by 0.1 per falling flash step,
// never capped (GL clamps it when drawing).
float LogoBackgroundAlpha();

// Back to no background layer, for a fresh show.
void ResetLogoScene();
