// Large buffers about to be filled for the first time: where the system has transparent huge
// pages, each 2 MB of them then costs one fault instead of 512.
#pragma once

#include <cstddef>

namespace bz::standins {

// Asks that the whole 2 MB pages within `bytes` from `data` be backed by huge pages when first
// touched. Only advice: nothing happens where the system has no such pages or refuses.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace bz::standins
