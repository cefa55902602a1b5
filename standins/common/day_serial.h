// The day numbering that the chart host's bar date-times and the zone reader's dates share:
// whole days since 1899-12-30, the Windows date serial, with the time of day as a fraction.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace bz::standins {

inline constexpr std::chrono::sys_days kSerialEpoch =
    std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};

// The serial of a calendar day; nullopt when the date does not exist.
std::optional<int> DaySerial(std::chrono::year_month_day date);

// The calendar day of a serial.
std::chrono::year_month_day CalendarDay(int serial);

// `text`, when it is nothing but decimal digits that fit an int, as that int.
bool ParseDigits(std::string_view text, int& value);

// "YYYY-MM-DD", exactly, as a serial; nullopt when malformed or not a real date.
std::optional<int> ParseIsoDate(std::string_view text);

// "YYYY-MM-DD" of the day that holds the date-time `date_time`: its whole days, rounded down.
// "?" outside 0001-01-01 to 9999-12-31.
std::string FlooredDayText(double date_time);

// "YYYY-MM-DD" of the day nearest to `date`: the day a study draws a zone date on. "?" outside
// 0001-01-01 to 9999-12-31.
std::string RoundedDayText(double date);

}  // namespace bz::standins
