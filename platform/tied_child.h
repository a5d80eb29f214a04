// Child processes tied to this program's life: each ends as soon as the
// program does, however it ends (a SIGKILL, a lost terminal, a crash), so that
// nothing the program starts goes on without it. The capture starts every
// child of its own here. POSIX: a signal at the program's death (SIGKILL, or
// one the child catches to end in its own way), through PR_SET_PDEATHSIG set
// in a child forked by one thread that never ends.
// Windows: a job object that kills what it holds when its last handle closes,
// which is when the program ends.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>

// CreateProcessW of `program` (null: the line's first word) with `line`,
// `environment` and `flags`, the standard handles in `startup` (its cb,
// dwFlags and hStd* fields are used), inheriting only the `inheritedCount`
// handles at `inherited`; it is in the program's job before its first
// instruction runs. TRUE when it started; GetLastError says why not.
BOOL StartTiedChild(const wchar_t* program, wchar_t* line, wchar_t* environment, DWORD flags,
                    const STARTUPINFOW& startup, HANDLE* inherited, size_t inheritedCount,
                    PROCESS_INFORMATION* process);
#else
#include <sys/types.h>

#include <cstddef>

// One descriptor the child starts with: `to` becomes a copy of `from` (a
// copy onto itself keeps a close-on-exec descriptor open across the exec, in
// the child only), or, when `from` is negative, /dev/null opened with
// `nullFlags`. Applied in order; every other descriptor is as the program
// has it, so those not meant for the child must be close-on-exec.
struct ChildDescriptor {
    int to;
    int from;
    int nullFlags;
};

// Everything is read during the start only.
struct TiedChildStart {
    const char* program;  // run as given, not looked up on PATH
    char* const* argv;    // each ends with a null
    char* const* envp;
    const ChildDescriptor* descriptors;
    size_t descriptorCount;
    // Sent to the child when the program dies: SIGKILL, or one the child
    // catches to end at once in its own way. Never blocked in the child.
    int deathSignal;
};

// Starts the child with the calling thread's signal mask (less the death
// signal), SIGPIPE, SIGINT, SIGTERM and SIGHUP at their defaults (the program
// ignores or catches them) and a process group of its own (a Ctrl-C at the
// terminal reaches the program alone, which decides how its children end).
// May be called from any thread, also one that ends before the child. 0 with
// *child set, or the errno of what failed, the exec's among them.
int StartTiedChild(const TiedChildStart& start, pid_t* child);

// In a child made by fork() alone, which runs on without an exec, at once:
// `signal` comes to it when `parent`, the program that forked it, ends. Where
// the tie is per thread (Linux), it fires when the forking thread ends, so
// only a thread that lasts as long as the program (the main one) may fork
// such a child. 0, or 1 when the program has already ended.
int TieForkedChild(pid_t parent, int signal);

#endif
