// A chart as SVG: candlesticks gathered to pixel columns, a price axis, date labels at day starts
// and every zone drawing as a rectangle between its two date-times and its two prices.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/chart_host/outputs/columns.h"
#include "standins/chart_host/run/chart.h"

namespace bz::chart_host {

struct SvgSize {
    int width = 1400;
    int height = 700;
};

// The bars a picture shows: [first, end), all of them by default.
struct BarRange {
    std::size_t first = 0;
    std::size_t end = static_cast<std::size_t>(-1);
};

// The bars of the days from `from_day` to `to_day` (day serials, both included; either may be
// absent); empty when the chart has none there.
BarRange DaysRange(const Bars& bars, std::optional<int> from_day, std::optional<int> to_day);

// One line under the title per study instance, already fit to show (no password).
std::string ChartSvg(const Chart& chart, const std::vector<std::string>& legend, SvgSize size,
                     BarRange range = {});
// The candles of that picture: of the bars alone, so that they can be gathered while the studies
// still run.
std::vector<Column> SvgColumns(const Bars& bars, SvgSize size, BarRange range);
// The same text, with the candles `columns` (SvgColumns of the same bars, size and range),
// handed to `sink` in pieces as it is made: the drawings, most of a large chart's picture, are
// never held whole.
void WriteChartSvg(const Chart& chart, const std::vector<std::string>& legend, SvgSize size,
                   BarRange range, const std::vector<Column>& columns,
                   const std::function<void(std::string_view)>& sink);

// "#rrggbb" of a colour value with red in the lowest byte.
std::string ColorText(std::uint32_t color);

}  // namespace bz::chart_host
