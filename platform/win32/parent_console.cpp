#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace {

// A stream the parent gave us (a file or a pipe) stands.
bool Redirected(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // Attached even when both streams are redirected: Ctrl-C, Ctrl-Break and a
    // closed console then reach the program, as a terminal's signals do on Linux.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: no console, and none opens
    // A redirected stream stays where the parent sent it, for this program and
    // for the ffmpeg it starts.
    if (Redirected(out)) SetStdHandle(STD_OUTPUT_HANDLE, out);
    else std::freopen("CONOUT$", "w", stdout);
    if (Redirected(err)) SetStdHandle(STD_ERROR_HANDLE, err);
    else std::freopen("CONOUT$", "w", stderr);
}
