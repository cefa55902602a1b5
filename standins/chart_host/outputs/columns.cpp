/*
 * Splits a run of bars into at most max_columns neighbouring groups and folds each into one
 * candle, taking both edges from ColumnStart so that one group ends where the next begins.
 */
#include "standins/chart_host/outputs/columns.h"

#include <algorithm>
#include <cstdint>

namespace bz::chart_host {

std::size_t ColumnStart(std::size_t k, std::size_t size, std::size_t count) {
    return static_cast<std::size_t>(std::uint64_t{k} * size / count);
}

std::vector<Column> GatherColumns(const Bars& bars, std::size_t max_columns) {
    return GatherColumns(bars, 0, bars.size(), max_columns);
}

std::vector<Column> GatherColumns(const Bars& bars, std::size_t from, std::size_t to,
                                  std::size_t max_columns) {
    const std::size_t size = to - from;
    // As count is never above size, each column gets at least one bar, which the reads at first
    // and end - 1 need. An empty range gives no columns and no division by zero.
    const std::size_t count = std::min(size, std::max<std::size_t>(max_columns, 1));
    std::vector<Column> columns;
    columns.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        // 10 bars in 4 columns begin at 0, 2, 5 and 7.
        const std::size_t first = from + ColumnStart(k, size, count);
        const std::size_t end = from + ColumnStart(k + 1, size, count);
        Column column{
            first, end, bars.open[first], bars.high[first], bars.low[first], bars.close[end - 1]};
        for (std::size_t i = first + 1; i < end; ++i) {
            column.high = std::max(column.high, bars.high[i]);
            column.low = std::min(column.low, bars.low[i]);
        }
        columns.push_back(column);
    }
    return columns;
}

}  // namespace bz::chart_host
