// The temporary names our capture files have at this moment, kept in a fixed
// table that a signal handler can walk: a second Ctrl-C ends the program at
// once, and must not leave `.quenmar-capture-*` files behind where the file
// system cannot make a file without a name (or while a file that replaces an
// older one has a name for a moment). The table takes no lock and allocates
// nothing; the handler reads it with atomics only.
#pragma once

#include <cstddef>

constexpr int kTemporaryNameSlots = 64;        // files being written at once: the PNG workers and a few more
constexpr size_t kTemporaryNameLength = 64;  // with the terminating zero

// Before a file is made under `name` in the folder `directoryFd`: 0 once the
// name is noted, 1 when the table is full or the name too long (the file must
// then not be made). Once the program has begun to end (RemoveNotedTemporaryFiles)
// it does not return: nothing may be made any more.
int NoteTemporaryName(int directoryFd, const char* name);

// The file of the noted name now exists (or could not be made): from here on
// its name is removed should the program end.
void TemporaryNameMade(int directoryFd, const char* name);

// The name is gone, renamed or removed, or was never used: not to be removed.
void ForgetTemporaryName(int directoryFd, const char* name);

// Async-signal-safe: removes every noted name, first waiting for the names
// other threads are making at that moment, and stops new ones from being made.
void RemoveNotedTemporaryFiles();

// The removal of one name in a folder (output_file.cpp: the platform's
// RemoveNameIn, async-signal-safe on POSIX).
void RemoveTemporaryFileAt(int directoryFd, const char* name);
