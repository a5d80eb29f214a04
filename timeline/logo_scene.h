// Scene 1: the pale green transition flash; from its midpoint the background and
// the particle scene appear beneath it.
#pragma once

int LogoScene();
