/*
 * Narrows a buffer to the aligned 2 MB pages inside it and advises the kernel on those alone.
 */
#include "standins/common/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace bz::standins {

void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // A start at 3 MB skips 1 MB; of 6 MB, 4 MB are then advised. The outer remainder keeps an
    // aligned start at 0.
    const std::uintptr_t skip = (kHugePage - start % kHugePage) % kHugePage;
    if (bytes <= skip) return;
    const std::size_t whole = (bytes - skip) / kHugePage * kHugePage;
    if (whole != 0) {
        // Advice only: madvise leaves the bytes as they are, whatever it answers.
        char* first = static_cast<char*>(data) + skip;
        madvise(first, whole, MADV_HUGEPAGE);
    }
#else
    (void)data, (void)bytes;
#endif
}

}  // namespace bz::standins
