// Starts the show anew within one process: tests and the offline capture run
// it from the first credits page more than once.
#pragma once

// Every scene and flash back to its state before StartTimeline, the sequencer
// back to the credits with the show's own scenes. The assets are left as loaded.
void ResetShow();
