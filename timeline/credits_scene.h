// Scene 0: five pages of credits, each lit by one flash, over the credits logo.
#pragma once

int CreditsScene();
void DrawCreditsPage();
