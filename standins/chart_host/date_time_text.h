// Bar date-times as text: ISO 8601 local date-times or plain day serials, both read as days since
// 1899-12-30 with the time of day as a fraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bz::chart_host {

// "YYYY-MM-DD", then 'T' or ' ' and "HH:MM", optionally ":SS" and a fraction of a second
// (".f" up to nine digits); or a plain number of days such as "45292.5". No time zone.
std::optional<double> ParseDateTime(std::string_view text);

}  // namespace bz::chart_host
