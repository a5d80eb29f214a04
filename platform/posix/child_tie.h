// What the POSIX backend's files share about tying a child to this program:
// the signal a child that is told of the program's death gets, and the tie
// for a child made by fork() alone.
#pragma once

#include <signal.h>
#include <sys/types.h>

// ChildDeath::kTold's signal. CatchStopRequests, in the child, takes it for a
// second stop.
constexpr int kProgramGoneSignal = SIGUSR1;

// In a child made by fork() alone, which runs on without an exec, at once:
// `signal` comes to it when `parent`, the program that forked it, ends. Where
// the tie is per thread (Linux), it fires when the forking thread ends, so
// only a thread that lasts as long as the program (the main one) may fork
// such a child. 0, or 1 when the program has already ended.
int TieForkedChild(pid_t parent, int signal);
