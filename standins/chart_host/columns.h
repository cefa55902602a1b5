// Bars gathered into the chart's pixel columns: however many bars, the picture draws at most one
// candle per column.
#pragma once

#include <cstddef>
#include <vector>

#include "standins/chart_host/bars.h"

namespace bz::chart_host {

// The bars [first, end) as one candle: the first open, the last close, the highest high and the
// lowest low.
struct Column {
    std::size_t first, end;
    double open, high, low, close;
};

// At most `max_columns` (at least 1) columns covering every bar in order, as evenly as whole
// bars allow; one column per bar when there are no more bars than columns.
std::vector<Column> GatherColumns(const Bars& bars, std::size_t max_columns);
// The same over the bars [first, end) alone.
std::vector<Column> GatherColumns(const Bars& bars, std::size_t first, std::size_t end,
                                  std::size_t max_columns);

}  // namespace bz::chart_host
