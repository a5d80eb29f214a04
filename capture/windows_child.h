// What the capture's Windows forms share: UTF-8 to UTF-16 (also for the
// folder listing), and for those that start child processes (the ffmpeg
// encoder, the capture's workers) a command line quoted as the child's C
// runtime reads it back, inheritable copies of handles and the start itself.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

std::wstring Wide(const std::string& text);

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it holds a space, a tab or a quote, or is empty; backslashes doubled
// only before a quote.
void AppendQuoted(std::wstring* line, const std::wstring& arg);

// An inheritable copy of the handle, or null.
HANDLE Inheritable(HANDLE handle);

// The standard handles a child starts with, and every handle it may inherit
// (those three among them): no other handle of ours leaks into it.
struct ChildHandles {
    HANDLE input;
    HANDLE output;
    HANDLE error;
    std::vector<HANDLE> inherited;
};

// CreateProcessW of `program` (null: the line's first word) with `line`,
// `environment` (null: ours; else CREATE_UNICODE_ENVIRONMENT's block) and
// `flags`, inheriting only `handles.inherited`, tied to this program's life
// (platform/tied_child.h). TRUE when it started; GetLastError tells why not.
BOOL StartChildProcess(const wchar_t* program, std::wstring* line, wchar_t* environment, DWORD flags,
                       const ChildHandles& handles, PROCESS_INFORMATION* process);
#endif
