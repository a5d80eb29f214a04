// What ffmpeg is told, the same on every system: a segment encoder's input,
// codec and container, and the join of the segments with the sound, as the
// output kind's row gives them (output_kinds.h). The capture's own files are
// the descriptors ffmpeg inherits, named as output_file.h names them.
#pragma once

#include <string>
#include <vector>

#include "capture/video/video_encoder.h"

// ffmpeg reading raw frames on its standard input, writing a segment's pictures.
std::vector<std::string> FfmpegArguments(const VideoSettings& settings);

// ffmpeg encoding the WAV's sound alone, as the video will carry it.
std::vector<std::string> SoundTrackArguments(const char* ffmpeg, const OutputKind& kind, int wavFd, int outputFd);

// ffmpeg joining the listed segments' pictures with the sound into the
// output: the sound already encoded (SoundTrackArguments) or a WAV.
std::vector<std::string> JoinArguments(const char* ffmpeg, const OutputKind& kind, int listFd, int soundFd,
                                       int soundEncoded, int outputFd);

// A segment's file as the join's list names it.
std::string SegmentUrl(int segmentFd);
