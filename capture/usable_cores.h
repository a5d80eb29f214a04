// How many cores this process may run on (taskset, a job object's affinity),
// not how many the machine has.
#pragma once

int UsableCores();
