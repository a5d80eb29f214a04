// How the offscreen target gets a video driver: the part that depends on the
// system. Linux: a desktop when there is one, else SDL's offscreen driver over
// EGL; Windows: its own driver, whose hidden window gives the GL context.
#pragma once

// Starts SDL's video subsystem for drawing off screen (a test program's, if up
// already, is used as it is). 0, or 1 with SDL's error set.
int StartOffscreenVideo();
