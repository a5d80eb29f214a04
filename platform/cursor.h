// The cursor's display count: each hide lowers it, each show raises it, and the
// cursor is visible while the count is 0 or more. Hiding for the active window
// and once more for a changed display mode then nest as they should.
#pragma once

void ShowCursorCounted(bool show);
