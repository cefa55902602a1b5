// A chart as SVG: candlesticks gathered to pixel columns, a price axis, date labels at day starts
// and every zone drawing as a rectangle between its two date-times and its two prices.
#pragma once

#include <string>
#include <vector>

#include "standins/chart_host/chart.h"

namespace bz::chart_host {

struct SvgSize {
    int width = 1400;
    int height = 700;
};

// One line under the title per study instance, already fit to show (no password).
std::string ChartSvg(const Chart& chart, const std::vector<std::string>& legend, SvgSize size);

// "#rrggbb" of a colour value with red in the lowest byte.
std::string ColorText(std::uint32_t color);

}  // namespace bz::chart_host
