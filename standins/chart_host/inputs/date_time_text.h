// Bar date-times as text: ISO 8601 local date-times or plain day serials, both read as days since
// 1899-12-30 with the time of day as a fraction.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace bz::chart_host {

// "YYYY-MM-DD", then 'T' or ' ' and "HH:MM", optionally ":SS" and a fraction of a second
// (".f" up to nine digits); or a plain number of days such as "45292.5". No time zone.
std::optional<double> ParseDateTime(std::string_view text);

// The day of the ISO date read last, kept for the next date-time: a file's bars come in runs of
// one day.
struct RecentDay {
    char text[10] = {};
    std::optional<int> day;
};
// The same date-times, read with the day of the one before.
std::optional<double> ParseDateTime(std::string_view text, RecentDay& recent);
// The ISO date-time that starts at `p`, read as far as its form goes before `end`: where it
// stopped, or null when no date-time starts there or its date or time of day does not exist.
// ParseDateTime takes a text that is one whole.
const char* ReadIsoDateTime(const char* p, const char* end, RecentDay& recent, double& value);

// The date-time `units` of 1/`scale` seconds after the start of `day` (fewer than a day's):
// never the next day's midnight, however near to it the time is, as a date-time so close to the
// next day that it rounds to it is the last date-time before it.
inline double DateTimeOfDay(int day, std::int64_t units, std::int64_t scale) {
    // One division makes the time of day days; a time within half a step of the next day's
    // start would round to it, and is then the last date-time before it.
    // Whole numbers that fit 31 bits convert as 32-bit ones, in one instruction on a 32-bit build.
    const auto real = [](std::int64_t n) {
        return n >= 0 && n <= 0x7FFFFFFF ? static_cast<double>(static_cast<std::int32_t>(n))
                                         : static_cast<double>(n);
    };
    const double date_time = day + real(units) / (86400.0 * real(scale));
    const double next_day = static_cast<double>(day) + 1.0;
    return date_time < next_day
               ? date_time
               : std::nextafter(next_day, -std::numeric_limits<double>::infinity());
}

}  // namespace bz::chart_host
