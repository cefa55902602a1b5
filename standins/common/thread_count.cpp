/*
 * Turns the processors the process may run on into a thread count for a pass, and that count into
 * parts.
 */
#include "standins/common/thread_count.h"

#include <algorithm>
#include <thread>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace bz::standins {

int UsableProcessors() {
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        int count = 0;
        // Each turn clears the lowest set bit, so a mask of 1011 counts three.
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
#elif defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
#endif
    // hardware_concurrency gives 0 when it cannot tell.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int ThreadsFor(std::size_t work, std::size_t grain, int sharers) {
    const std::size_t share =
        static_cast<std::size_t>(std::max(1, UsableProcessors() / std::max(sharers, 1)));
    // Rounded down: 350000 units at a grain of 100000 want 3 threads, but 8 processors among 3
    // sharers cap that at 2.
    const std::size_t wanted = grain == 0 ? 1 : work / grain;
    return static_cast<int>(std::clamp<std::size_t>(wanted, 1, share));
}

std::size_t PartsFor(int threads) {
    constexpr std::size_t kPartsPerThread = 4;
    return threads <= 1 ? 1 : static_cast<std::size_t>(threads) * kPartsPerThread;
}

}  // namespace bz::standins
