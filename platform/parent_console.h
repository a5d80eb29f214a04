// Where --help, --version and error lines go. A Windows GUI program starts
// with no standard streams: it writes to the console it was started from, if
// any. Elsewhere the streams are there already and nothing changes.
#pragma once

// Before anything is printed.
void UseParentConsole();
