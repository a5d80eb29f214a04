#include "capture/files/temporary_names.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

// A slot's life: kFree -> kWriting (the name going in, invisible to the
// handler) -> kMaking (the name may exist any moment) -> kMade -> kFree.
// The handler takes kMaking and kMade slots to kRemoving, never given back.
enum SlotState : int { kFree, kWriting, kMaking, kMade, kRemoving };

// Other threads find a slot by its folder and its name's key, both atomic;
// the name itself is read only by its own thread and the handler.
struct NameSlot {
    std::atomic<int> state;
    std::atomic<const void*> maker;  // the thread making the file, while kMaking
    std::atomic<int> directoryFd;
    std::atomic<uint64_t> key;
    char name[kTemporaryNameLength];
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
static_assert(std::atomic<const void*>::is_always_lock_free, "the handler needs lock-free atomics");
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the handler needs lock-free atomics");

struct TemporaryNamesState {
    NameSlot slots[kTemporaryNameSlots];
    std::atomic<int> ending;  // RemoveNotedTemporaryFiles has begun
};

TemporaryNamesState names = {};

// Its address tells the threads apart, and a signal handler can take it.
thread_local char threadMark = 0;

// FNV-1a: the names differ in 16 random hex digits, so their keys do too.
uint64_t KeyOf(const char* name) {
    uint64_t key = 14695981039346656037ull;
    for (const char* p = name; *p != '\0'; ++p) key = (key ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    return key;
}

// Moves the slot noted for this name from `from` to `to`.
void MoveSlot(int directoryFd, const char* name, int from, int to) {
    const uint64_t key = KeyOf(name);
    for (NameSlot& slot : names.slots) {
        if (slot.state.load() != from || slot.key.load() != key || slot.directoryFd.load() != directoryFd) continue;
        int expected = from;
        if (slot.state.compare_exchange_strong(expected, to)) return;
    }
}

}  // namespace

int NoteTemporaryName(int directoryFd, const char* name) {
    if (name == nullptr || std::strlen(name) >= kTemporaryNameLength) return 1;
    for (NameSlot& slot : names.slots) {
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kWriting)) continue;
        slot.directoryFd.store(directoryFd);
        slot.key.store(KeyOf(name));
        std::memcpy(slot.name, name, std::strlen(name) + 1);
        slot.maker.store(&threadMark);
        slot.state.store(kMaking);
        // Published before looking: either the handler's walk sees this slot
        // and removes the file once made, or this sees that it has begun.
        if (names.ending.load() != 0) {
            slot.state.store(kFree);
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return 0;
    }
    return 1;
}

void TemporaryNameMade(int directoryFd, const char* name) { MoveSlot(directoryFd, name, kMaking, kMade); }

void ForgetTemporaryName(int directoryFd, const char* name) {
    MoveSlot(directoryFd, name, kMade, kFree);
    MoveSlot(directoryFd, name, kMaking, kFree);
}

void RemoveNotedTemporaryFiles() {
    names.ending.store(1);
    for (NameSlot& slot : names.slots) {
        for (;;) {
            int state = slot.state.load();
            // Another thread is making this file: it is done within one call.
            if (state == kMaking && slot.maker.load() != &threadMark) continue;
            if ((state == kMaking || state == kMade) && !slot.state.compare_exchange_strong(state, kRemoving)) continue;
            if (state == kMaking || state == kMade) RemoveTemporaryFileAt(slot.directoryFd.load(), slot.name);
            break;
        }
    }
}
