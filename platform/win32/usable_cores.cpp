#include <windows.h>

#include <bitset>
#include <thread>

#include "platform/platform.h"

// The process's affinity mask covers its processor group (up to 64 cores).
int UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<int>(std::bitset<64>(static_cast<unsigned long long>(process)).count());
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}
