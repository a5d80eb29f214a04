// Linked into the sanitized program and tests only. Mesa's software driver is unloaded
// with the GL library at exit, before LeakSanitizer looks, and what it keeps
// then shows up from an unknown module that no suppression can name. Opened
// here once with RTLD_NODELETE, it stays loaded to the end and its memory is
// seen for what it is (lsan.supp).
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void KeepGlDriverLoaded() {
    dlopen(QUENMAR_MESA_SOFTWARE_DRIVER, RTLD_LAZY | RTLD_NODELETE);
}

}  // namespace
