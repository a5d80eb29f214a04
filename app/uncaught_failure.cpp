/*
 * Learns what ended the program by rethrowing the exception in flight into typed handlers, then
 * reports it, cleans up and exits.
 */
#include "app/uncaught_failure.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "capture/files/temporary_names.h"

namespace {

[[noreturn]] void SayAndEnd() {
    try {
        const std::exception_ptr failure = std::current_exception();
        // Null when std::terminate was called with no exception in flight; rethrowing null would
        // be undefined.
        if (failure != nullptr) std::rethrow_exception(failure);
        std::fprintf(stderr, "quenmar-intro: stopped by an unexpected failure\n");
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quenmar-intro: out of memory\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quenmar-intro: stopped by an unexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "quenmar-intro: stopped by an unexpected failure\n");
    }
    // The capture's files being written keep no name; its children end
    // with the program.
    RemoveNotedTemporaryFiles();
    // Skips static destructors: PreparationWorker's would join its thread, perhaps from that very
    // thread.
    std::_Exit(1);
}

}  // namespace

void EndOnUncaughtFailure() { std::set_terminate(SayAndEnd); }
