/*
 * Converts between calendar dates, day serials and ISO text by counting days from kSerialEpoch.
 * Parsing checks shape first, then digits, and leaves DaySerial to refuse dates that do not exist.
 * The two day-text functions differ in how they turn a fraction into a whole day before sharing
 * one formatter.
 */
#include "standins/common/day_serial.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace bz::standins {

std::optional<int> DaySerial(std::chrono::year_month_day date) {
    if (!date.ok()) return std::nullopt;
    return static_cast<int>((std::chrono::sys_days{date} - kSerialEpoch).count());
}

std::chrono::year_month_day CalendarDay(int serial) {
    return std::chrono::year_month_day{kSerialEpoch + std::chrono::days{serial}};
}

bool ParseDigits(std::string_view text, int& value) {
    if (text.empty()) return false;
    long long parsed = 0;
    for (char c : text) {
        // A character below '0' wraps round to a large value, so one comparison refuses both
        // sides.
        const unsigned digit = static_cast<unsigned char>(c - '0');
        if (digit > 9) return false;
        parsed = parsed * 10 + digit;
        // Checked after each digit, so the long long cannot overflow however long the text is.
        if (parsed > std::numeric_limits<int>::max()) return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

std::optional<int> ParseIsoDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !ParseDigits(text.substr(0, 4), year) || !ParseDigits(text.substr(5, 2), month) ||
        !ParseDigits(text.substr(8, 2), day)) {
        return std::nullopt;
    }
    return DaySerial(std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                     std::chrono::day{static_cast<unsigned>(day)});
}

namespace {

std::string IsoDateText(double day) {
    // Negated so that NaN gives "?" too, and tested before the cast, which is undefined for values
    // outside int.
    if (!(day >= -693593 && day <= 2958465)) return "?";  // 0001-01-01 to 9999-12-31
    const auto date = CalendarDay(static_cast<int>(day));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace

// Serial 1.75 floors to 1, 1899-12-31; RoundedDayText takes it to 2, 1900-01-01.
std::string FlooredDayText(double date_time) { return IsoDateText(std::floor(date_time)); }

std::string RoundedDayText(double date) { return IsoDateText(std::round(date)); }

}  // namespace bz::standins
