// The capture's exit codes beyond 0 (done) and 1 (no GL context, or ffmpeg
// failed), and the one line that goes with a file it cannot make or write.
#pragma once

#include <string>

constexpr int kExitUnavailable = 69;  // ffmpeg is not installed
constexpr int kExitCantCreate = 73;   // an output cannot be created or written
constexpr int kExitInterrupted = 130; // 128 + SIGINT; 143 for SIGTERM, 129 for SIGHUP

// "cannot create PATH: why" or "cannot write PATH: why" on standard error; kExitCantCreate.
int CantCreate(const std::string& path, int error);
int CantWrite(const std::string& path, int error);
