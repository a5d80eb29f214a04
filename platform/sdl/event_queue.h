// The SDL backends' half of the event record: the queue is SDL's on every
// build; what an SDL event means is each backend's own (desktop/events.cpp,
// web/events.cpp).
#pragma once

#include "platform/platform.h"

union SDL_Event;

// The record of one SDL event other than the intro's own two.
PlatformEvent TranslateSdlEvent(const SDL_Event& event);
