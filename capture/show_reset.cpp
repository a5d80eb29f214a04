#include "capture/show_reset.h"

#include "timeline/sequencer.h"

void ResetShowState() { SetTimelineHooks(nullptr); }
