#include "particles/random_sequence.h"

namespace {

struct RandomState {
    uint32_t state;
    int32_t seeded;  // 0 until the first value: the state then starts at 1
};

RandomState randomState = {};

}  // namespace

int32_t NextRandom() {
    if (randomState.seeded == 0) {
        randomState.state = 1;
        randomState.seeded = 1;
    }
    randomState.state = randomState.state * 214013u + 2531011u;
    return static_cast<int32_t>((randomState.state >> 16) & 0x7FFFu);
}

void ResetRandomSequence() { randomState = {}; }
