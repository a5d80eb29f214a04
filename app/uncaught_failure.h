// The program's last word on a failure nobody caught (an allocation that
// failed, a thread that could not start, in any thread): one line saying
// what it was and exit 1, rather than an abort (134) with a core.
#pragma once

// Installs it as the program's terminate handler.
void EndOnUncaughtFailure();
