// The study's day numbers, but a reader date is rounded as a 64-bit real, without narrowing.
#pragma once

#define ReaderDateDay NarrowedReaderDateDay
#include_next "study/day_numbers.h"
#undef ReaderDateDay

namespace bz::study {

inline std::int64_t ReaderDateDay(double date) {
    if (!(date > -2147483648.0 && date < 2147483648.0)) return kNoReaderDay;
    return static_cast<std::int64_t>(std::round(date));
}

}  // namespace bz::study
