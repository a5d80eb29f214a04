// The offline capture: the show drawn frame by frame on the manual tick clock
// into an unseen framebuffer, its frames written as PNGs and/or encoded with
// ffmpeg, its music rendered from the start into a WAV of exactly the frames'
// length. Nothing is played or shown.
#pragma once

#include <string>
#include <vector>

#include "capture/capture_exits.h"
#include "capture/capture_options.h"

// Runs the whole capture; the process's exit code. Progress and the summary go
// to standard error. With `workerArgs` (the program's command line, its name
// left out) the show is drawn by workers of this program where the cores allow
// (capture_worker.h); without, in this process. The files are the same bytes.
int RunCapture(const CaptureOptions& options, const std::vector<std::string>* workerArgs = nullptr);
