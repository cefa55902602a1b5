// A chart as one self-contained HTML page: the charting library, the page's script, the bars as a
// level-of-detail pyramid and every zone drawing, all inline, so it opens from disk with no
// network and no server. The page draws candles, volume, day boundaries, both axes and the zones,
// and lets the user zoom, pan, fit a day and hover a zone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "standins/chart_host/chart.h"

namespace bz::chart_host {

// The chart's share of the run's summary line.
struct PageCounts {
    std::size_t requests = 0;
    std::size_t refused = 0;
};

// `legend`: one line per study instance of the chart, in order, already fit to show (no password).
std::string ChartPage(const Chart& chart, const std::vector<std::string>& legend,
                      PageCounts counts);

}  // namespace bz::chart_host
