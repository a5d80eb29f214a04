// The few pieces of rendering state that drawing operations change and put
// back, saved by reading them rather than with the attribute stack (which the
// browser's GL emulation lacks). Each operation saves exactly what it changes.
#pragma once

#include <cstdint>

// The 2D texturing switch and the 2D texture binding.
struct SavedTexturing {
    unsigned char enabled;
    int32_t binding;
};

SavedTexturing SaveTexturing();
void RestoreTexturing(const SavedTexturing& saved);

// The current colour and the current texture coordinate (s and t: nothing in
// the show sets r or q, which stay 0 and 1).
struct SavedCurrent {
    float colour[4];
    float texCoord[4];
};

SavedCurrent SaveCurrent();
void RestoreCurrent(const SavedCurrent& saved);

// Switches a capability on or off as it was: `enabled` from glIsEnabled.
void RestoreCapability(unsigned int capability, unsigned char enabled);
