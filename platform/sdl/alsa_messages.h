// libasound prints its own diagnostics straight to standard error (eight
// lines when there is no sound card) while SDL probes for a device; the
// program says what it means in one line of its own instead.
#pragma once

// Before SDL's audio starts: libasound's diagnostics go nowhere. Nothing
// where the program does not run on ALSA.
void SilenceAlsaMessages();
