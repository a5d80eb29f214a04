// The exact form of the names a capture gives its unfinished files, so that
// the sweep of a killed capture's leftovers takes nothing that merely starts
// like one. Portable: both forms of output_file use it.
#pragma once

// The creating process's id when `name` is kTemporaryPrefix, a process id in
// plain decimal (1 to 2^31-1: no sign, no leading zero), "-" and exactly 16
// lowercase hex digits, with nothing after; 0 for any other name.
long TemporaryNamePid(const char* name);
