// Whole days from date-times: a bar's day is its floor, a reader's date its nearest day.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace bz::study {

// The day of a bar's date-time: its floor (toward minus infinity) as a signed 32-bit integer.
// Date-times beyond that range, and NaN, give the lowest day, as the x86 conversion does, so that
// they never start a new day.
inline std::int32_t BarDay(double date_time) {
    if (!(date_time >= -2147483648.0 && date_time < 2147483648.0)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    // Truncation, then one day down for a negative fraction: the floor, without a library call.
    const auto day = static_cast<std::int32_t>(date_time);
    return static_cast<double>(day) > date_time ? day - 1 : day;
}

// `value` narrowed to a 32-bit real, to the nearest representable value (beyond the largest one:
// infinity, as IEEE rounding gives).
inline float NarrowToFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;  // the largest plus half a step
    if (std::fabs(value) > kLargest) {
        const float beyond = std::fabs(value) >= kRoundsToInfinity
                                 ? std::numeric_limits<float>::infinity()
                                 : std::numeric_limits<float>::max();
        return std::copysign(beyond, static_cast<float>(value < 0 ? -1 : 1));
    }
    return static_cast<float>(value);
}

// A reader date matches the day whose number this gives; dates that round to no 32-bit day
// (NaN, infinities, huge values) give a number no bar day can have.
inline constexpr std::int64_t kNoReaderDay = std::numeric_limits<std::int64_t>::min();

// A reader date reduced to a day, worked in 32-bit reals: narrowed, then rounded to the nearest
// whole number, halves away from zero. Between 2^15 and 2^16 days a 32-bit real steps by 1/256,
// so x.499 narrows to x.5 and rounds up.
inline std::int64_t ReaderDateDay(double date) {
    const float narrowed = NarrowToFloat(date);
    if (!(narrowed > -2147483648.0f && narrowed < 2147483648.0f)) return kNoReaderDay;
    const float whole = std::trunc(narrowed);
    const float fraction = narrowed - whole;  // exact in 32-bit reals
    const std::int64_t day = static_cast<std::int32_t>(whole);
    if (narrowed > 0.0f && fraction >= 0.5f) return day + 1;
    if (narrowed < 0.0f && fraction <= -0.5f) return day - 1;
    return day;
}

// The reader dates that can reduce to `day`: any date outside [low, high] reduces to another day
// or to none (NaN, outside no bound, is left to the exact reduction). Two compares, so that a scan
// of many dates reduces only the few near the day.
struct ReaderDateWindow {
    double low;
    double high;
    bool Excludes(double date) const { return date < low || date > high; }
};

// A date that reduces to `day` is within half a day of it once narrowed, and narrowing moves a
// date by at most 2^-24 of itself, such a date being at most 2 (|day| + 1): so it is within
// 1/2 + 2^-23 (|day| + 1) of the day. The reach adds another half day: room for the rounding of
// the bounds themselves and for narrowing to a subnormal, both far smaller.
inline ReaderDateWindow ReaderDateWindowOf(std::int32_t day) {
    const double whole_day = day;
    const double reach = 1.0 + (std::fabs(whole_day) + 1.0) * 0x1p-23;
    return {whole_day - reach, whole_day + reach};
}

}  // namespace bz::study
