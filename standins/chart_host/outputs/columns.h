// Bars gathered into the chart's pixel columns: however many bars, the picture draws at most one
// candle per column.
#pragma once

#include <cstddef>
#include <vector>

#include "standins/chart_host/inputs/bars.h"

namespace bz::chart_host {

// The bars [first, end) as one candle: the first open, the last close, the highest high and the
// lowest low.
struct Column {
    std::size_t first, end;
    double open, high, low, close;
};

// Where column k of `count` over `size` bars begins, counted from the first: k * size / count,
// reckoned in 64 bits, as in a 32-bit build the product passes 2^32 from a few million bars on.
std::size_t ColumnStart(std::size_t k, std::size_t size, std::size_t count);

// At most `max_columns` (at least 1) columns covering every bar in order, as evenly as whole
// bars allow; one column per bar when there are no more bars than columns.
std::vector<Column> GatherColumns(const Bars& bars, std::size_t max_columns);
// The same over the bars [first, end) alone.
std::vector<Column> GatherColumns(const Bars& bars, std::size_t first, std::size_t end,
                                  std::size_t max_columns);

}  // namespace bz::chart_host
