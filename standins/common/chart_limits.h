// What the stand-ins' charts can hold, which bars files and zone files are held to alike: days
// of the years 1900 to 9999, and prices well inside what a chart's scale can reckon with.
#pragma once

namespace bz::standins {

// Day serials from 1900-01-01 (2) up to 10000-01-01 (2958466), not included.
inline constexpr double kFirstChartDay = 2;
inline constexpr double kEndChartDay = 2958466;
// The largest price, either way.
inline constexpr double kLargestChartPrice = 1e15;

// Whether a date-time or a date is on a day of the years 1900 to 9999.
inline bool InChartCalendar(double day) { return day >= kFirstChartDay && day < kEndChartDay; }
// Whether a price is within kLargestChartPrice either way.
inline bool InChartPrices(double price) {
    return price >= -kLargestChartPrice && price <= kLargestChartPrice;
}

}  // namespace bz::standins
