// The study's day numbers, but a bar's date-time is narrowed to a 32-bit real before its floor.
#pragma once

#define BarDay ExactBarDay
#include_next "study/day_numbers.h"
#undef BarDay

namespace bz::study {

inline std::int32_t BarDay(double date_time) {
    return ExactBarDay(static_cast<double>(static_cast<float>(date_time)));
}

}  // namespace bz::study
