// What ffmpeg is told, the same on every system: the encoder's input, codecs
// and container, and the copy of a stopped video with its sound replaced. The
// files are the descriptors ffmpeg inherits, named as output_file.h names them.
#pragma once

#include <string>
#include <vector>

#include "capture/video_encoder.h"

// ffmpeg reading raw frames on its standard input and the WAV, writing the video.
std::vector<std::string> FfmpegArguments(const VideoSettings& settings);

// ffmpeg copying the video's pictures with the WAV's sound into the output.
std::vector<std::string> ReplaceSoundArguments(const char* ffmpeg, VideoContainer container, int videoFd, int wavFd,
                                               int outputFd);
