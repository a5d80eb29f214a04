// The capture's progress line on standard error: frames done, show time, speed
// as a multiple of real time and the time left. On a terminal it is redrawn in
// place a few times a second; elsewhere (a log, a pipe) a plain line is written
// every few seconds.
#pragma once

#include <cstdint>
#include <cstdio>

struct CaptureProgress {
    std::FILE* out;
    int terminal;            // redraw with \r
    uint64_t totalFrames;
    double frameSeconds;     // show time of one frame: D / N
    double startedAt;        // wall clock, s
    double lastShownAt;
    int shown;               // a line is on screen and needs ending
    int sound;               // the sound's rendering, counted in sample frames
    int counting;            // the first work has been counted, at:
    double countedAt;
    uint64_t countedDone;
};

// The seconds left at the rate of the work done since counting began:
// `doneSince` of `workSince` in `elapsed` seconds, `left` of it still to do.
// -1 while that is too little to go by (under a twentieth of the work, or
// under a second): the start (the sound, the drawing processes' start) is
// no measure of the drawing.
double SecondsLeft(uint64_t doneSince, uint64_t workSince, double elapsed, uint64_t left);

// Wall-clock seconds from a monotonic clock.
double ProgressClock();

void StartProgress(CaptureProgress* progress, std::FILE* out, uint64_t totalFrames, double frameSeconds);

// The same for the sound, rendered before the frames: `totalSamples` sample
// frames at `sampleRate`.
void StartSoundProgress(CaptureProgress* progress, std::FILE* out, uint64_t totalSamples, uint32_t sampleRate);

// Shows the line when it is due (or at once when `force` is set).
void UpdateProgress(CaptureProgress* progress, uint64_t framesDone, int force);

// Ends a line redrawn in place, so that what follows starts on a line of its own.
void EndProgress(CaptureProgress* progress);
