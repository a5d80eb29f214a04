// A .mkv's segments joined while the later ones are still being drawn, so
// that a capture does not end with a copy of its whole video. Once the sound
// track is encoded, ffmpeg's concat reader starts on a list of pipes, one per
// segment. Each pipe is filled from its segment's file as soon as that
// segment is written in full, in the show's order, and the reader waits on
// the next pipe meanwhile. The video is the same bytes as a join after the
// drawing (JoinVideoSegments). A capture that stops or fails abandons this
// join and joins the frames it has done afterwards.
//
// A Matroska segment can be read from a pipe; an .mp4 one (its index at the
// end) cannot, so .mp4 captures join after the drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/capture_options.h"
#include "capture/video/video_encoder.h"

struct RunningJoinSettings {
    const char* ffmpeg;
    const OutputKind* container;
    std::vector<int> segmentFds;  // by segment
    VideoEncoder* sound;          // the sound track's encoder, running; the join waits for it
    int soundFd;                  // the track it writes
    int outputFd;                 // the video's file
};

// 1 where this kind can be joined beside the drawing (its row says so) and
// this system's form joins so.
int RunningJoinAvailable(const OutputKind& kind);

// 0 with the join under way (on a thread of its own); 1 when nothing was
// started, e.g. with no descriptors to spare for the pipes.
int StartRunningJoin(const RunningJoinSettings& settings);

// The segment is written in full and may be joined. From any thread, in any order.
void SegmentWritten(uint64_t segment);

// Every segment written: waits for the join. 0 with the video written; 1 when
// it is still to be joined. *soundEncoded: the sound encoder, waited for
// either way, ended well.
int FinishRunningJoin(int* soundEncoded);

// Stops the join, and the sound encoder if it still runs, and waits for both.
void AbandonRunningJoin();
