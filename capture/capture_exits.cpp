/*
 * Reports a failed output on standard error and returns the exit code, so that a caller can report
 * and return in one statement.
 */
#include "capture/capture_exits.h"

#include <cstdio>

#include "capture/files/output_file.h"

int CantCreate(const std::string& path, int error) {
    std::fprintf(stderr, "quenmar-intro: cannot create %s: %s\n", path.c_str(), OutputErrorText(error));
    return kExitCantCreate;
}

int CantWrite(const std::string& path, int error) {
    std::fprintf(stderr, "quenmar-intro: cannot write %s: %s\n", path.c_str(), OutputErrorText(error));
    return kExitCantCreate;
}
