// The study's day numbers, but a reader date is rounded by adding a half in 32-bit reals to its
// magnitude and taking the floor.
#pragma once

#define ReaderDateDay NarrowedReaderDateDay
#include_next "study/day_numbers.h"
#undef ReaderDateDay

namespace bz::study {

inline std::int64_t ReaderDateDay(double date) {
    const float narrowed = NarrowToFloat(date);
    if (!(narrowed > -2147483648.0f && narrowed < 2147483648.0f)) return kNoReaderDay;
    const float magnitude = std::floor(std::fabs(narrowed) + 0.5f);
    return static_cast<std::int64_t>(narrowed < 0.0f ? -magnitude : magnitude);
}

}  // namespace bz::study
