/*
 * Turns option texts into exact fractions and derives frame counts from them in integer
 * arithmetic. The parsers write their outputs only on success and check each term before
 * multiplying, which keeps the products within 64 bits. CaptureFrameCount is the shared rounding
 * rule: the fade, the last frame number and the final check all go through it.
 * CaptureOptionsProblem judges the options together, once the rate, size, length and container are
 * settled.
 */
#include "capture/capture_options.h"

#include <charconv>
#include <cstring>

#include "base/display_settings.h"
#include "capture/video/output_kinds.h"
#include "capture/files/wav_writer.h"
#include "timeline/first_trip.h"

namespace {

// Whole number of at most 18 digits with no sign or spaces, the whole of
// [begin, end); 0 on success.
int ParseWhole(const char* begin, const char* end, uint64_t* value) {
    // Eighteen digits fit in 64 bits with room to spare; an empty range, as in "30/", is refused
    // here too.
    if (begin == end || end - begin > 18) return 1;
    uint64_t result = 0;
    const std::from_chars_result read = std::from_chars(begin, end, result);
    // from_chars stops at the first character that is no digit, so "12a" parses as 12 and only the
    // end check refuses it.
    if (read.ec != std::errc() || read.ptr != end) return 1;
    *value = result;
    return 0;
}

}  // namespace

CaptureOptions DefaultCaptureOptions() {
    CaptureOptions options = {};
    options.rate = {60, 1};
    options.length = DefaultCaptureLength(options.rate);
    options.fade = {0, 1};
    options.width = kDisplaySettings.width;
    options.height = kDisplaySettings.height;
    return options;
}

int ParseFrameRate(const char* text, FrameRate* rate) {
    if (text == nullptr || rate == nullptr) return 1;
    const char* end = text + std::strlen(text);
    const char* slash = std::strchr(text, '/');
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    if (slash == nullptr) {
        if (ParseWhole(text, end, &numerator) != 0) return 1;
    } else {
        // A second slash lands in the denominator's range and fails there, so "30/1/2" is refused.
        if (ParseWhole(text, slash, &numerator) != 0 || ParseWhole(slash + 1, end, &denominator) != 0) return 1;
    }
    if (numerator == 0 || denominator == 0 || numerator > kMaxRateTerm || denominator > kMaxRateTerm) return 1;
    // Compared by multiplying, so no fraction is lost: 30000/1001 passes as 30000 <= 1001000,
    // while 1001/1 fails. The term bounds above keep the product at 1e9 or less.
    if (numerator > kMaxFramesPerSecond * denominator) return 1;
    *rate = {numerator, denominator};
    return 0;
}

// Keeps the decimal exact by moving the point: "155.25" gives whole 155, fraction 25 and scale
// 100, hence 15525 / 100.
int ParseCaptureLength(const char* text, CaptureLength* length) {
    if (text == nullptr || length == nullptr) return 1;
    const char* end = text + std::strlen(text);
    const char* point = std::strchr(text, '.');
    uint64_t whole = 0;
    uint64_t fraction = 0;
    uint64_t scale = 1;
    if (point == nullptr) {
        if (ParseWhole(text, end, &whole) != 0) return 1;
    } else {
        const bool noWhole = point == text;
        const bool noFraction = point + 1 == end;
        // One side of the point may be empty and counts as 0, so ".5" and "5." are accepted but
        // "." is not.
        if (noWhole && noFraction) return 1;
        if (!noWhole && ParseWhole(text, point, &whole) != 0) return 1;
        if (end - (point + 1) > kMaxSecondsDecimals) return 1;
        if (!noFraction && ParseWhole(point + 1, end, &fraction) != 0) return 1;
        // The scale follows the digits written, not the fraction's value: "0.05" has fraction 5
        // but scale 100.
        for (const char* p = point + 1; p != end; ++p) scale *= 10;
    }
    // Must come before the multiplication, since an 18-digit whole part times the scale could
    // overflow.
    if (whole > kMaxCaptureSeconds) return 1;
    const uint64_t value = whole * scale + fraction;
    // Catches what the whole part alone lets through: "21600.5" gives 216005, above 216000. "0.0"
    // is refused as zero.
    if (value == 0 || value > kMaxCaptureSeconds * scale) return 1;
    *length = {value, scale};
    return 0;
}

int ParseTick(const char* text, uint32_t* tick) {
    // Ten digits cannot overflow the 64-bit sum; the range check after the loop then refuses
    // 4294967296 and above.
    if (text == nullptr || text[0] == '\0' || std::strlen(text) > 10) return 1;
    unsigned long long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 1;
        value = value * 10 + static_cast<unsigned long long>(*p - '0');
    }
    if (value > 0xFFFFFFFFull) return 1;
    *tick = static_cast<uint32_t>(value);
    return 0;
}

uint64_t LastCaptureFrame(const FrameRate& rate) {
    // Frames count from 0, so at 60 fps the 1296000 frames of six hours end at 1295999.
    return CaptureFrameCount(rate, {kMaxCaptureSeconds, 1}) - 1;
}

int ParseCaptureFrame(const char* text, const FrameRate& rate, uint64_t* frame) {
    if (text == nullptr || frame == nullptr) return 1;
    uint64_t value = 0;
    if (ParseWhole(text, text + std::strlen(text), &value) != 0 || value > LastCaptureFrame(rate)) return 1;
    *frame = value;
    return 0;
}

int ParseCaptureSize(const char* text, int32_t* width, int32_t* height) {
    if (text == nullptr || width == nullptr || height == nullptr) return 1;
    const char* end = text + std::strlen(text);
    const char* x = std::strchr(text, 'x');
    uint64_t across = 0;
    uint64_t down = 0;
    // Nine digits at most keep both sides within int32_t, so the casts below lose nothing.
    if (x == nullptr || x - text > 9 || end - (x + 1) > 9) return 1;
    if (ParseWhole(text, x, &across) != 0 || ParseWhole(x + 1, end, &down) != 0) return 1;
    *width = static_cast<int32_t>(across);
    *height = static_cast<int32_t>(down);
    return 0;
}

int ParseFadeLength(const char* text, CaptureLength* length) {
    // Only the exact text "0" means no fade; "0.0" goes on to ParseCaptureLength, which refuses a
    // zero length.
    if (text != nullptr && length != nullptr && std::strcmp(text, "0") == 0) {
        *length = {0, 1};
        return 0;
    }
    return ParseCaptureLength(text, length);
}

int32_t CaptureFrameWidth(const CaptureOptions& options) {
    return options.width > 0 ? options.width : kDisplaySettings.width;
}

int32_t CaptureFrameHeight(const CaptureOptions& options) {
    return options.height > 0 ? options.height : kDisplaySettings.height;
}

DrawnFrames DrawnFramesOf(const CaptureOptions& options, uint64_t frameCount) {
    return {CaptureFrameWidth(options), CaptureFrameHeight(options), options.rate, options.startTick,
            FadeFrameCount(options, frameCount), options.videoPath != nullptr ? options.container : nullptr};
}

uint64_t FadeFrameCount(const CaptureOptions& options, uint64_t frameCount) {
    // A zero scale, as in options zeroed by hand, would make CaptureFrameCount divide by zero.
    if (options.fade.value == 0 || options.fade.scale == 0) return 0;
    const uint64_t frames = CaptureFrameCount(options.rate, options.fade);
    return frames < frameCount ? frames : frameCount;
}

// With the bounds above the largest products stay near 4e18, below 2^64.
uint64_t CaptureFrameCount(const FrameRate& rate, const CaptureLength& length) {
    // Rounds up without floating point: 2.5 s at 30000/1001 gives top 750000 and bottom 10010,
    // about 74.9, so 75 frames.
    const uint64_t top = length.value * rate.numerator;
    const uint64_t bottom = length.scale * rate.denominator;
    return (top + bottom - 1) / bottom;
}

// The trip's phases each end on the first frame at or after their due time,
// up to a frame late; FirstTripEnd counts that in. At 60 fps: 159.5 s, so 160 s.
CaptureLength DefaultCaptureLength(const FrameRate& rate) {
    const uint64_t seconds = (FirstTripEnd(rate) + 999) / 1000;
    return {seconds < kMaxCaptureSeconds ? seconds : kMaxCaptureSeconds, 1};
}

// Returns the first problem found, so later checks may rely on earlier ones having passed.
std::string CaptureOptionsProblem(const CaptureOptions& options) {
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    if (options.width < kDisplaySettings.width || options.height < kDisplaySettings.height) {
        const std::string picture =
            std::to_string(kDisplaySettings.width) + "x" + std::to_string(kDisplaySettings.height);
        return "--size " + size + " is smaller than the show's " + picture + " picture (give " + picture +
               " or more: 1920x1080)";
    }
    if (options.width > kMaxCaptureWidth || options.height > kMaxCaptureHeight) {
        return "--size " + size + " is larger than a capture makes (7680x4320 at most)";
    }
    const char* oddSides = options.container != nullptr ? options.container->oddSideRefusal : nullptr;
    if (oddSides != nullptr && (options.width % 2 != 0 || options.height % 2 != 0)) {
        return "--size " + size + " has an odd " + (options.width % 2 != 0 ? "width" : "height") + ", " + oddSides;
    }
    if (!options.lengthGiven && options.rate.numerator < options.rate.denominator) {
        return "--fps below 1 frame a second needs --seconds: the default length grows with the frame time, to days";
    }
    // The sound is measured from the whole frames, not the requested seconds. At 1/1000000 fps
    // even one second asked for makes one frame, whose sound is far too long for the WAV.
    const uint64_t frames = CaptureFrameCount(options.rate, EffectiveCaptureLength(options));
    const uint64_t samples = CaptureSampleCount(options.rate, frames);
    if (samples > kMaxWavSampleFrames) {
        return "the sound of " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + " at this rate lasts " +
               std::to_string(samples / kCaptureSampleRate) + " s, more than a WAV file holds (" +
               std::to_string(kMaxWavSampleFrames / kCaptureSampleRate) + " s)";
    }
    return "";
}

CaptureLength EffectiveCaptureLength(const CaptureOptions& options) {
    // options.length may still hold the default worked out for 60 fps, so without a given length
    // it is derived again from the current rate.
    return options.lengthGiven ? options.length : DefaultCaptureLength(options.rate);
}
