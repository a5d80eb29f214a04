// The show played offline on the manual tick clock, as the capture, the tests
// and the benchmarks play it: started as a fresh process starts it, then drawn
// at the moments the caller chooses. The caller owns the GL context and the view.
#pragma once

#include <cstdint>

// The show back to its very beginning (ResetShow), the manual clock at
// `startTick`, then the render state, the assets and the first flash as at
// start-up (InitGraphics). InitGraphics' result: 0 when every picture loaded.
int StartShowAt(uint32_t startTick);

// Ms since the start, as the clock stands.
uint32_t ShowTime();

// Moves the clock to `showTime` ms after the start, without drawing.
void SetShowTime(uint32_t showTime);

// Moves the clock to `showTime` and draws one frame as the main loop does.
void DrawShowFrameAt(uint32_t showTime);

// Moves the clock to `showTime` and runs that frame with nothing drawn
// (ReplayFrame): a later frame drawn after replaying those before it is the
// same picture as in a show drawn frame by frame.
void ReplayShowFrameAt(uint32_t showTime);

// Draws frames `frameMs` apart (the last one shorter if need be) from where
// the clock stands up to `showTime`.
void PlayShowTo(uint32_t showTime, uint32_t frameMs);

// Everything as a fresh process has it again (ResetShow), the system clock back.
void EndShow();
