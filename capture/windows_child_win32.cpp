/*
 * Converts text to UTF-16, quotes arguments onto one command line and starts a child on chosen
 * handles. A caller appends the program and its arguments to the same string in order, then hands
 * that string and a ChildHandles to StartChildProcess, which fills the startup record and leaves
 * the creation to StartTiedChild.
 */
#include "capture/windows_child.h"

#include "platform/tied_child.h"

std::wstring Wide(const std::string& text) {
    if (text.empty()) return L"";
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    // The explicit size means no terminator is counted or written. If the first call failed, the
    // length is 0 and the result is empty.
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

void AppendQuoted(std::wstring* line, const std::wstring& arg) {
    if (!line->empty()) *line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        *line += arg;
        return;
    }
    *line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning. One before a
        // quote becomes 2 * 1 + 1 = 3: two read back as the backslash, the third escapes the
        // quote.
        if (c == L'"') line->append(2 * backslashes + 1, L'\\');
        else line->append(backslashes, L'\\');
        backslashes = 0;
        *line += c;
    }
    // Doubled, or a trailing backslash would escape the closing quote and run this argument into
    // the next.
    line->append(2 * backslashes, L'\\');
    *line += L'"';
}

HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

BOOL StartChildProcess(const wchar_t* program, std::wstring* line, wchar_t* environment, DWORD flags,
                       const ChildHandles& handles, PROCESS_INFORMATION* process) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.input;
    startup.hStdOutput = handles.output;
    startup.hStdError = handles.error;
    std::vector<HANDLE> inherited = handles.inherited;
    return StartTiedChild(program, line->data(), environment, flags, startup, inherited.data(), inherited.size(),
                          process);
}
