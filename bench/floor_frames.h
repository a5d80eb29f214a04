// The floor of each scene: the same pixels as the intro's frame at the same
// moment, drawn the cheapest way the GL allows: one draw per layer (every
// sprite in one vertex array, every glyph of a page in another), the modelview
// matrix read once, each state set once. They read the show's state and never
// change it, so a floor frame can follow an intro frame at the same moment.
#pragma once

void DrawCreditsFloor();
void DrawLogoFloor();
void DrawParticlesFloor();
