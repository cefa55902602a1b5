/*
 * Keeps paths in a fixed table whose slots go from kFree through kFilling to kHeld and back.
 * Registering claims a slot by an atomic exchange, and the walk passes over slots not yet held.
 */
#include "standins/common/interrupt_cleanup.h"

#include <atomic>
#include <cstring>

namespace bz::standins {
namespace {

// Fixed slots, so that a signal handler reads them without allocating or locking.
constexpr int kSlots = 256;
constexpr std::size_t kMaxPath = 1024;
enum SlotState : int { kFree, kFilling, kHeld };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kMaxPath];
};

Slot slots[kSlots];

}  // namespace

int RegisterTemporary(const std::string& path) {
    // A path of 1024 bytes is refused, as its terminating null needs room too.
    if (path.size() >= kMaxPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        // Release pairs with the acquire in the walk: whoever sees kHeld also sees the whole path.
        slots[i].state.store(kHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree, std::memory_order_release);
}

void ForEachRegisteredTemporary(void (*remove)(const char* path)) {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kHeld) remove(slot.path);
    }
}

}  // namespace bz::standins
