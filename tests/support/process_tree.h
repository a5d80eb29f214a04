// The processes a test's program started, read from /proc: which they are (a
// number and a start time, which a reused number does not share), what runs
// in them, and whether they still run.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessEntry {
    pid_t pid;
    unsigned long long startTime;  // clock ticks after boot
    std::string commandLine;       // the arguments, each followed by a space
};

// Every descendant of `ancestor` that has not ended, children first.
std::vector<ProcessEntry> DescendantsOf(pid_t ancestor);

// True while that same process runs; false once it has ended, also as a
// zombie not yet reaped.
bool IsStillRunning(const ProcessEntry& process);
