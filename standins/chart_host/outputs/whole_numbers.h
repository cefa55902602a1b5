// Rounding and wholeness tests of doubles that the compiler can inline and run on several values
// at once: the page's passes make tens of millions of values, and the library's calls took a third
// of their time (measured).
#pragma once

#include <cmath>

namespace bz::chart_host {

// From 2^52 on every double is whole.
inline constexpr double kAllWhole = 0x1p52;

// The nearest whole number to a magnitude below 2^52, ties to even: the sum's last bit is the
// units', so that the adding rounds it as the hardware rounds.
inline double NearestWholeMagnitude(double magnitude) {
    return (magnitude + kAllWhole) - kAllWhole;
}

// std::round: the nearest whole number, halves away from zero, the sign kept (-0.3 gives -0); an
// infinity or a NaN as std::round gives it.
inline double RoundHalfAway(double value) {
    const double magnitude = std::abs(value);
    double nearest = NearestWholeMagnitude(magnitude);
    if (nearest - magnitude == -0.5) nearest += 1;  // a half taken down to the even number
    return magnitude < kAllWhole ? std::copysign(nearest, value) : value + 0.0;
}

// std::floor: the largest whole number not above the value, the sign kept (-0 gives -0).
inline double RoundDown(double value) {
    const double magnitude = std::abs(value);
    double toward_zero = NearestWholeMagnitude(magnitude);
    if (toward_zero > magnitude) toward_zero -= 1;
    const double below = value < 0 && toward_zero != magnitude ? toward_zero + 1 : toward_zero;
    return magnitude < kAllWhole ? std::copysign(below, value) : value + 0.0;
}

// Whether the value is a whole number (not an infinity or a NaN).
inline bool IsWhole(double value) {
    const double magnitude = std::abs(value);
    return magnitude < kAllWhole ? NearestWholeMagnitude(magnitude) == magnitude
                                 : std::isfinite(value);
}

}  // namespace bz::chart_host
