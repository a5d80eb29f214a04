/*
 * Counts the cores the scheduler lets the calling thread use, else the hardware's reported count.
 */
#include "platform/platform.h"

#include <sched.h>

#include <thread>

int UsableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
    return cores;
}
