// The files of one capture, made before anything is drawn: the video's file,
// the frame folder and its audio.wav, or for a video alone a WAV with no name.
#pragma once

#include <string>
#include <vector>

#include "capture/capture_options.h"
#include "capture/files/output_file.h"

struct CaptureOutputs {
    int frameFolderFd;         // the frame folder, held open from the start; -1: none
    OutputFile wav;            // audio.wav in the frame folder, or a scratch file
    OutputFile video;
    std::string wavFinalPath;  // "" for a scratch WAV, which is never kept
    std::string videoPath;
    std::vector<OutputFile> segments;  // the video's segments (capture_segments.h), never named
    OutputFile segmentList;            // what ffmpeg joins, never named
    OutputFile soundTrack;             // the video's sound, encoded while the pictures are drawn
};

CaptureOutputs NoCaptureOutputs();


// The video's file and the files of its segments first, so that a name that
// cannot be written stops the capture before the frame folder is made; then
// the folder (made if missing), opened once and held: its leftovers, an
// earlier capture in it and its WAV are all reached through that descriptor.
// Leftovers of a killed capture in either folder are removed first, with a
// note. 0, or the exit code after the message.
int PrepareCaptureOutputs(const CaptureOptions& options, CaptureOutputs* out);

// Closes and removes whatever has not been committed, and the segments; lets
// go of the frame folder.
void RemoveCaptureOutputs(CaptureOutputs* out);
