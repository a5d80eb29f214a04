/*
 * Copies this process's environment as UTF-8 entries, with one variable given its new value at the
 * end.
 */
#include "platform/platform.h"

#include <cwchar>

#include "platform/win32/handles_and_text.h"

// Names compared without case, as Windows does.
std::vector<std::string> EnvironmentWith(const char* name, const std::string& value) {
    const std::wstring prefix = Wide(name) + L"=";
    std::vector<std::string> entries;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        // The prefix ends in "=", so setting PATH drops "Path=..." but keeps "PATHEXT=...".
        if (_wcsnicmp(entry, prefix.c_str(), prefix.size()) == 0) continue;
        entries.push_back(Utf8(entry, wcslen(entry)));
    }
    if (strings != nullptr) FreeEnvironmentStringsW(strings);
    entries.push_back(std::string(name) + "=" + value);
    return entries;
}
