/*
 * Prepares and starts a child process that inherits only the handles listed for it. A caller turns
 * its arguments into UTF-16 with Wide, joins them into one line with AppendQuoted, makes copies of
 * its handles with Inheritable and passes it all to StartChildProcess. The copies stay the
 * caller's to close, whether or not the child started.
 */
#include "capture/windows_child.h"

std::wstring Wide(const std::string& text) {
    if (text.empty()) return L"";
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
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
            // Held back, since what follows decides whether they are doubled.
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two read back as the backslash, the third
        // escapes the quote.
        if (c == L'"') line->append(2 * backslashes + 1, L'\\');
        else line->append(backslashes, L'\\');
        backslashes = 0;
        *line += c;
    }
    // Backslashes at the end stand before the closing quote, so they are doubled; otherwise the
    // last would escape it and the argument would run on into the next.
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
    SIZE_T size = 0;
    // Expected to fail: it only reports the size needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributeBytes(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    // The attribute keeps a pointer to this array, so it must live until the list is deleted.
    std::vector<HANDLE> inherited = handles.inherited;
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return FALSE;
    BOOL started = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                             inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    if (started) {
        STARTUPINFOEXW startup = {};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = handles.input;
        startup.StartupInfo.hStdOutput = handles.output;
        startup.StartupInfo.hStdError = handles.error;
        startup.lpAttributeList = attributes;
        // Inheritance has to be on for the handle list to work, and the list then narrows it.
        // CreateProcessW may write into the line, hence the mutable buffer.
        started = CreateProcessW(program, line->data(), nullptr, nullptr, TRUE, flags | EXTENDED_STARTUPINFO_PRESENT,
                                 environment, nullptr, &startup.StartupInfo, process);
    }
    // Kept across the clean-up, so the caller reads the reason of the failed start.
    const DWORD reason = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    SetLastError(reason);
    return started;
}
