// The show back at its very beginning, as a fresh process has it: scene index,
// scenes and flashes, the swarm, and the random sequence the shapes are drawn
// from. A capture starts from here, so that it does not depend on what ran before.
#pragma once

void ResetShowState();
