// What the Windows forms that start child processes share (the ffmpeg
// encoder, the capture's workers): UTF-8 to UTF-16, a command line quoted as
// the child's C runtime reads it back, and inheritable copies of handles.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

std::wstring Wide(const std::string& text);

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it holds a space, a tab or a quote, or is empty; backslashes doubled
// only before a quote.
void AppendQuoted(std::wstring* line, const std::wstring& arg);

// An inheritable copy of the handle, or null.
HANDLE Inheritable(HANDLE handle);
#endif
