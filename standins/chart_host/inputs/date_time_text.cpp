/*
 * Turns the text of a date-time into a day count with the time of day as its fraction, from ISO
 * form or a plain number. ParseDateTime picks the form and demands that the whole text be used,
 * while ReadIsoDateTime stops where the date-time ends and leaves the rest to its caller. A
 * RecentDay passed from call to call spares parsing the same date again.
 */
#include "standins/chart_host/inputs/date_time_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "standins/common/day_serial.h"
#include "standins/common/number_text.h"

namespace bz::chart_host {
namespace {

// Characters below '0' wrap round to large unsigned values, so one comparison checks both ends.
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Two digits at `p`, as a number.
bool TwoDigits(const char* p, int& value) {
    if (!IsDigit(p[0]) || !IsDigit(p[1])) return false;
    value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

}  // namespace

const char* ReadIsoDateTime(const char* p, const char* end, RecentDay& recent, double& value) {
    if (end - p < 10) return nullptr;
    // A date that failed has no day, so it is parsed again even when its text matches.
    if (std::memcmp(p, recent.text, sizeof recent.text) != 0 || !recent.day) {
        recent.day = standins::ParseIsoDate(std::string_view(p, sizeof recent.text));
        std::memcpy(recent.text, p, sizeof recent.text);
    }
    if (!recent.day) return nullptr;
    const int day = *recent.day;
    const char* q = p + 10;
    // Time of day: "HH:MM" with optional ":SS" and ".fraction".
    int hours = 0, minutes = 0, seconds = 0;
    // Without a full "HH:MM" the result is the bare day, and the returned pointer stays just after
    // the date: "2024-01-02 9:30" stops at the space, which ParseDateTime then refuses.
    if (end - q < 6 || (*q != 'T' && *q != ' ') || q[3] != ':' || !TwoDigits(q + 1, hours) ||
        !TwoDigits(q + 4, minutes)) {
        value = day;
        return q;
    }
    if (hours > 23 || minutes > 59) return nullptr;
    q += 6;
    std::int64_t fraction = 0, fraction_scale = 1;
    if (end - q >= 3 && *q == ':' && TwoDigits(q + 1, seconds)) {
        if (seconds > 59) return nullptr;
        q += 3;
        if (end - q >= 2 && *q == '.' && IsDigit(q[1])) {
            const char* const digits = ++q;
            // Nine digits at most keep the units below 86400 * 10^9, well within 64 bits;
            // "09:30:00.25" gives 34200 * 100 + 25 = 3420025 units of 1/100 s.
            while (q != end && IsDigit(*q) && q - digits < 9) {
                fraction = fraction * 10 + (*q++ - '0');
                fraction_scale *= 10;
            }
        }
    }
    // The time of day in units of 1/fraction_scale s, exact.
    const std::int64_t units =
        (std::int64_t{hours} * 3600 + minutes * 60 + seconds) * fraction_scale + fraction;
    value = DateTimeOfDay(day, units, fraction_scale);
    return q;
}

std::optional<double> ParseDateTime(std::string_view text) {
    RecentDay recent;
    return ParseDateTime(text, recent);
}

std::optional<double> ParseDateTime(std::string_view text, RecentDay& recent) {
    double value = 0;
    const char* const end = text.data() + text.size();
    if (text.size() >= 10 && text[4] == '-') {
        if (ReadIsoDateTime(text.data(), end, recent, value) != end) return std::nullopt;
        return value;
    }
    if (standins::ParseReal(text, value) != standins::NumberProblem::kNone) return std::nullopt;
    return value;
}

}  // namespace bz::chart_host
