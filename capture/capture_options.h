// What an offline capture is asked for; its frames and sound keep step on the
// frame clock (frame_clock.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/frame_clock.h"
#include "capture/draw/drawn_frames.h"

struct OutputKind;

// A capture's frames are the show's picture (display_settings.h) unless
// --size asks for a larger one, up to the largest below.
constexpr int32_t kMaxCaptureWidth = 7680;
constexpr int32_t kMaxCaptureHeight = 4320;

// Bounds that keep every product below in 64 bits and every frame on its own
// millisecond tick.
constexpr uint64_t kMaxRateTerm = 1000000;     // largest N or D of --fps N/D
constexpr uint64_t kMaxFramesPerSecond = 1000;
constexpr uint64_t kMaxCaptureSeconds = 21600;  // six hours: the WAV's 32-bit sizes allow 6.7
constexpr int kMaxSecondsDecimals = 6;
constexpr int kMaxCaptureJobs = 64;  // --jobs: drawing processes


// A length in seconds as the exact decimal the user wrote: value / scale.
struct CaptureLength {
    uint64_t value;
    uint64_t scale;  // a power of ten
};

struct CaptureOptions {
    const char* directory;  // PNG frames and audio.wav; null: none
    const char* videoPath;  // null: no video
    const OutputKind* container;  // the video's kind (output_kinds.h), by its ending; null with no video
    FrameRate rate;
    CaptureLength length;
    int lengthGiven;        // 0: DefaultCaptureLength for the rate
    uint32_t startTick;     // T0, the tick count the show starts at
    CaptureLength fade;     // --fade: the last seconds fade out; value 0: none
    int overwrite;          // --overwrite: an earlier capture's frames and WAV go first
    int32_t width;          // --size: the frames' size, the picture scaled into it
    int32_t height;
    int jobs;               // --jobs: drawing processes, 1 draws in this one; 0: from the usable cores
};

// The options of a capture with nothing chosen: 60 fps, the default length, T0
// 0, 640x480 frames.
CaptureOptions DefaultCaptureOptions();

// "N" or "N/D" with whole numbers 1..kMaxRateTerm and N/D at most
// kMaxFramesPerSecond. 0 on success, 1 for anything else (rate unchanged).
int ParseFrameRate(const char* text, FrameRate* rate);

// A positive decimal number of seconds ("2", "0.5", "155.25"), at most
// kMaxCaptureSeconds and kMaxSecondsDecimals decimals. 0 or 1 as above.
int ParseCaptureLength(const char* text, CaptureLength* length);

// A whole number of milliseconds that fits the tick counter (--start-tick):
// digits only, 0 to 4294967295. 0 or 1 as above.
int ParseTick(const char* text, uint32_t* tick);

// The last frame of the longest capture at this rate, kMaxCaptureSeconds long.
uint64_t LastCaptureFrame(const FrameRate& rate);

// A frame number of the capture timeline at this rate: digits only, 0 to
// LastCaptureFrame(rate). 0 or 1 as above.
int ParseCaptureFrame(const char* text, const FrameRate& rate, uint64_t* frame);

// "WxH" in whole numbers (digits only, up to 9 each); the bounds are
// CaptureOptionsProblem's to check. 0 or 1 as above.
int ParseCaptureSize(const char* text, int32_t* width, int32_t* height);

// A fade length: "0" (none) or a length as ParseCaptureLength takes it.
int ParseFadeLength(const char* text, CaptureLength* length);

// The frames that fade out at the end: ceil(fade x N / D), at most all of them.
uint64_t FadeFrameCount(const CaptureOptions& options, uint64_t frameCount);

// The frames' size: the show's picture unless --size asks (options made by
// hand in the process may leave it out).
int32_t CaptureFrameWidth(const CaptureOptions& options);
int32_t CaptureFrameHeight(const CaptureOptions& options);

// What the drawing processes draw for these options.
DrawnFrames DrawnFramesOf(const CaptureOptions& options, uint64_t frameCount);

// n = ceil(S x N / D): every frame whose show time lies below S.
uint64_t CaptureFrameCount(const FrameRate& rate, const CaptureLength& length);

// The whole seconds up to the end of the show's first trip round its scenes at
// this rate (first_trip.h), and never longer than kMaxCaptureSeconds.
CaptureLength DefaultCaptureLength(const FrameRate& rate);

// Why a capture with these options cannot be made, or "" when it can: a frame
// size smaller than the picture, larger than kMaxCaptureWidth x
// kMaxCaptureHeight, or with an odd side for a kind that takes even ones; a
// rate below one frame a second with no length given (one trip round the ring
// would take days at such a rate), or more sound than a WAV file can hold.
std::string CaptureOptionsProblem(const CaptureOptions& options);

// The options' length, or the default for the rate when none was given.
CaptureLength EffectiveCaptureLength(const CaptureOptions& options);
