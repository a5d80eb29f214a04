// Whether the show's picture differs from the one last presented: the picture
// read back and compared with the last one kept. The show steps on its timers,
// so most passes at 60 a second draw the picture they drew before; a byte-wise
// comparison is the one answer that cannot be wrong about what the show drew.
#pragma once

#include <cstdint>
#include <vector>

struct PictureChange {
    std::vector<uint8_t> last;  // the picture last presented; empty until one was
    std::vector<uint8_t> read;  // the one just drawn
};

// 1 when the picture just drawn differs in colour from the last one kept (or none is
// kept), and then keeps it; 0 when it is the same. Needs the picture bound for reading.
int ShowPictureChanged(PictureChange* change);
