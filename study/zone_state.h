#pragma once

#include <cstdint>

namespace bz::study {

// An instance's zone set, kept at the start of the host's per-instance storage. The host gives a
// new instance a block whose first integer is 0; the other fields are set by the first open.
struct ZoneState {
    std::int32_t Initialized;   // 1 once an open was made, until the last call
    std::int32_t OpenFailed;    // 1 when the latest open returned a handle below 1
    std::int32_t ReaderHandle;  // as the latest open returned it; -1 when none is held
    std::int32_t DateCount;     // as the reader reported them at the open; 0 after a failed one
    std::int32_t ZoneCount;
    std::int32_t Reserved;
};

static_assert(sizeof(ZoneState) == 6 * sizeof(std::int32_t));

}  // namespace bz::study
