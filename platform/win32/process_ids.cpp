/*
 * Gives the ids of this process and of its parent, the latter found by scanning a snapshot of all
 * processes for our own entry.
 */
#include "platform/platform.h"

#include <windows.h>
#include <tlhelp32.h>

unsigned long OwnProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }

// From the process snapshot: Windows keeps no parent link of its own.
unsigned long ParentProcessId() {
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize is set first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    // Still 0 when no entry matched.
    return parent;
}
