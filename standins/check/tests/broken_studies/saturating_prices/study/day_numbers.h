// The study's day numbers, but a value beyond the largest 32-bit real narrows to that largest one.
#pragma once

#define NarrowToFloat RoundingNarrowToFloat
#include_next "study/day_numbers.h"
#undef NarrowToFloat

namespace bz::study {

inline float NarrowToFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) return std::numeric_limits<float>::max();
    if (value < -kLargest) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

}  // namespace bz::study
