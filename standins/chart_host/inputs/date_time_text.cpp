#include "standins/chart_host/inputs/date_time_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "standins/common/day_serial.h"
#include "standins/common/number_text.h"

namespace bz::chart_host {
namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Two digits at `p`, as a number.
bool TwoDigits(const char* p, int& value) {
    if (!IsDigit(p[0]) || !IsDigit(p[1])) return false;
    value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

std::optional<double> ParseIso(std::string_view text, RecentDay& recent) {
    if (text.size() < sizeof recent.text) return std::nullopt;
    if (std::memcmp(text.data(), recent.text, sizeof recent.text) != 0 || !recent.day) {
        recent.day = standins::ParseIsoDate(text.substr(0, sizeof recent.text));
        std::memcpy(recent.text, text.data(), sizeof recent.text);
    }
    const std::optional<int> day = recent.day;
    if (!day) return std::nullopt;
    if (text.size() == 10) return *day;

    // Time of day: "HH:MM" with optional ":SS" and ".fraction".
    std::string_view time = text.substr(11);
    if ((text[10] != 'T' && text[10] != ' ') || time.size() < 5 || time[2] != ':') {
        return std::nullopt;
    }
    int hours = 0, minutes = 0, seconds = 0;
    if (!TwoDigits(time.data(), hours) || !TwoDigits(time.data() + 3, minutes) || hours > 23 ||
        minutes > 59) {
        return std::nullopt;
    }
    time.remove_prefix(5);
    std::int64_t fraction = 0, fraction_scale = 1;
    if (!time.empty()) {
        if (time.size() < 3 || time[0] != ':' || !TwoDigits(time.data() + 1, seconds) ||
            seconds > 59) {
            return std::nullopt;
        }
        time.remove_prefix(3);
        if (!time.empty()) {
            if (time[0] != '.' || time.size() < 2 || time.size() > 10) return std::nullopt;
            for (char c : time.substr(1)) {
                if (!IsDigit(c)) return std::nullopt;
                fraction = fraction * 10 + (c - '0');
                fraction_scale *= 10;
            }
        }
    }
    // The time of day in units of 1/fraction_scale s, exact.
    const std::int64_t units =
        (std::int64_t{hours} * 3600 + minutes * 60 + seconds) * fraction_scale + fraction;
    return DateTimeOfDay(*day, units, fraction_scale);
}

}  // namespace

std::optional<double> ParseDateTime(std::string_view text) {
    RecentDay recent;
    return ParseDateTime(text, recent);
}

std::optional<double> ParseDateTime(std::string_view text, RecentDay& recent) {
    if (text.size() >= 10 && text[4] == '-') return ParseIso(text, recent);
    double serial = 0;
    if (standins::ParseReal(text, serial) != standins::NumberProblem::kNone) return std::nullopt;
    return serial;
}

}  // namespace bz::chart_host
