// The study's day numbers, but a bar's day is its date-time truncated toward zero, not its floor.
#pragma once

#define BarDay FlooredBarDay
#include_next "study/day_numbers.h"
#undef BarDay

namespace bz::study {

inline std::int32_t BarDay(double date_time) { return static_cast<std::int32_t>(date_time); }

}  // namespace bz::study
