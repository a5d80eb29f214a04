/*
 * Turns a count of finished frames or sound samples into one status line with position, speed and
 * time left. StartProgress or StartSoundProgress must come first, since it resets the
 * CaptureProgress that the later calls share. UpdateProgress then takes running totals, not
 * increments, decides whether a line is due, and passes the state through the time estimate and
 * one of two formatters. EndProgress closes a line left open on a terminal. Nothing here locks, so
 * calls on one CaptureProgress must not overlap.
 */
#include "capture/progress.h"

#include <chrono>

#include "platform/platform.h"

namespace {

constexpr double kTerminalInterval = 0.25;
constexpr double kLogInterval = 5.0;
constexpr uint64_t kEstimateShare = 20;  // a twentieth of the work
constexpr double kEstimateSeconds = 1.0;

}  // namespace

double ProgressClock() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

void StartProgress(CaptureProgress* progress, std::FILE* out, uint64_t totalFrames, double frameSeconds) {
    *progress = {};
    progress->out = out;
    progress->terminal = IsTerminal(fileno(out));
    progress->totalFrames = totalFrames;
    progress->frameSeconds = frameSeconds;
    progress->startedAt = ProgressClock();
    // Counts as a showing, so the first unforced line waits a full interval.
    progress->lastShownAt = progress->startedAt;
}

void StartSoundProgress(CaptureProgress* progress, std::FILE* out, uint64_t totalSamples, uint32_t sampleRate) {
    // A sample frame takes the place of a picture frame: at 48000 Hz, 96000 samples come out as
    // 2.00 s.
    StartProgress(progress, out, totalSamples, 1.0 / sampleRate);
    progress->sound = 1;
}

double SecondsLeft(uint64_t doneSince, uint64_t workSince, double elapsed, uint64_t left) {
    if (left == 0) return 0;
    // With 599 units of work, 29 done is too few (580 < 599) and 30 is enough (600), provided a
    // second has passed too.
    if (doneSince == 0 || doneSince * kEstimateShare < workSince || elapsed < kEstimateSeconds) return -1;
    return elapsed / static_cast<double>(doneSince) * static_cast<double>(left);
}

namespace {

void FormatTimeLeft(char* out, size_t outSize, const CaptureProgress& progress, uint64_t done, double now) {
    std::snprintf(out, outSize, "--:--");
    // The second test keeps the unsigned subtraction below from wrapping if the count drops under
    // its baseline.
    if (!progress.counting || done < progress.countedDone) return;
    const double remaining = SecondsLeft(done - progress.countedDone, progress.totalFrames - progress.countedDone,
                                         now - progress.countedAt, progress.totalFrames - done);
    if (remaining < 0) return;
    // Rounded before the split, so 59.6 s becomes 1:00 and not 0:60.
    const auto seconds = static_cast<unsigned long>(remaining + 0.5);
    std::snprintf(out, outSize, "%lu:%02lu", seconds / 60, seconds % 60);
}

// "sound 12.00/160.00 s  85.0x real time  0:02 left"
void FormatSoundProgress(char* out, size_t outSize, const char* left, uint64_t samplesDone, uint64_t totalSamples,
                         double sampleSeconds, double elapsed) {
    const double soundTime = static_cast<double>(samplesDone) * sampleSeconds;
    std::snprintf(out, outSize, "sound %.2f/%.2f s  %.1fx real time  %s left", soundTime,
                  static_cast<double>(totalSamples) * sampleSeconds, elapsed > 0 ? soundTime / elapsed : 0, left);
}

// "frame 120/600  show 2.00 s  12.5x real time  0:08 left"
void FormatProgress(char* out, size_t outSize, const char* left, uint64_t framesDone, uint64_t totalFrames,
                    double frameSeconds, double elapsed) {
    const double showTime = static_cast<double>(framesDone) * frameSeconds;
    const double speed = elapsed > 0 ? showTime / elapsed : 0;
    std::snprintf(out, outSize, "frame %llu/%llu  show %.2f s  %.1fx real time  %s left",
                  static_cast<unsigned long long>(framesDone), static_cast<unsigned long long>(totalFrames), showTime,
                  speed, left);
}

}  // namespace

void UpdateProgress(CaptureProgress* progress, uint64_t framesDone, int force) {
    const double now = ProgressClock();
    // The first nonzero count is only the baseline: work up to it is left out of the time-left
    // rate, while the speed shown still counts from the start.
    if (!progress->counting && framesDone > 0) {
        progress->counting = 1;
        progress->countedAt = now;
        progress->countedDone = framesDone;
    }
    const double interval = progress->terminal ? kTerminalInterval : kLogInterval;
    if (!force && now - progress->lastShownAt < interval) return;
    progress->lastShownAt = now;
    char left[32];
    FormatTimeLeft(left, sizeof left, *progress, framesDone, now);
    char line[160];
    if (progress->sound) {
        FormatSoundProgress(line, sizeof line, left, framesDone, progress->totalFrames, progress->frameSeconds,
                            now - progress->startedAt);
    } else {
        FormatProgress(line, sizeof line, left, framesDone, progress->totalFrames, progress->frameSeconds,
                       now - progress->startedAt);
    }
    if (progress->terminal) {
        // The closing escape erases what remains of a longer previous line.
        std::fprintf(progress->out, "\rquenmar-intro: capture %s\x1b[K", line);
        progress->shown = 1;
    } else {
        std::fprintf(progress->out, "quenmar-intro: capture %s\n", line);
    }
    std::fflush(progress->out);
}

void EndProgress(CaptureProgress* progress) {
    // Clearing the flag below keeps a repeated call from adding a blank line.
    if (progress->terminal && progress->shown) std::fputc('\n', progress->out);
    progress->shown = 0;
    std::fflush(progress->out);
}
