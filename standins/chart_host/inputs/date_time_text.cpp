#include "standins/chart_host/inputs/date_time_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "standins/common/day_serial.h"
#include "standins/common/number_text.h"

namespace bz::chart_host {
namespace {

std::optional<double> ParseIso(std::string_view text) {
    const std::optional<int> day = standins::ParseIsoDate(text.substr(0, 10));
    if (!day) return std::nullopt;
    if (text.size() == 10) return *day;

    // Time of day: "HH:MM" with optional ":SS" and ".fraction".
    std::string_view time = text.substr(11);
    if ((text[10] != 'T' && text[10] != ' ') || time.size() < 5 || time[2] != ':') {
        return std::nullopt;
    }
    int hours = 0, minutes = 0, seconds = 0;
    if (!standins::ParseDigits(time.substr(0, 2), hours) ||
        !standins::ParseDigits(time.substr(3, 2), minutes) || hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    time.remove_prefix(5);
    std::int64_t fraction = 0, fraction_scale = 1;
    if (!time.empty()) {
        if (time.size() < 3 || time[0] != ':' ||
            !standins::ParseDigits(time.substr(1, 2), seconds) || seconds > 59) {
            return std::nullopt;
        }
        time.remove_prefix(3);
        if (!time.empty()) {
            if (time[0] != '.' || time.size() < 2 || time.size() > 10) return std::nullopt;
            for (char c : time.substr(1)) {
                if (c < '0' || c > '9') return std::nullopt;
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
    if (text.size() >= 10 && text[4] == '-') return ParseIso(text);
    double serial = 0;
    if (standins::ParseReal(text, serial) != standins::NumberProblem::kNone) return std::nullopt;
    return serial;
}

}  // namespace bz::chart_host
