// Where the build has no ffmpeg libraries' headers (Windows, the browser),
// every segment's pictures go to an ffmpeg child.
#include "capture/video/in_process_ffv1.h"

InProcessFfv1* StartInProcessFfv1(const VideoSettings&) { return nullptr; }

int EncodeInProcessFfv1(InProcessFfv1*, const uint8_t*, size_t) { return 1; }

int FinishInProcessFfv1(InProcessFfv1*) { return 1; }

void AbortInProcessFfv1(InProcessFfv1*) {}
