/*
 * Builds a copy of the environment with one variable set, leaving this process's own unchanged.
 */
#include "platform/platform.h"

#include <cstring>

extern char** environ;

std::vector<std::string> EnvironmentWith(const char* name, const std::string& value) {
    const std::string prefix = std::string(name) + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The prefix includes the "=", so setting PATH drops every PATH= entry but keeps PATHEXT=.
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*entry);
    }
    entries.push_back(prefix + value);
    return entries;
}
