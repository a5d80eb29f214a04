// The show as a fresh process has it, so that it can run again within one
// process: the offline capture, the tests and the benchmarks start from here.
#pragma once

// The sequencer back at the credits, every scene and flash before its start,
// the swarm and its ring released, the random sequence the shapes are drawn
// from at its beginning, the assets dropped (they load again, into whatever
// GL context is current then) and the system's clock back.
void ResetShow();
