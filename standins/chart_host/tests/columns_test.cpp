/*
 * Checks how GatherColumns shares bars out among at most a given number of columns, and how
 * ColumnStart finds the bar at which a column begins. The bars come from Wave, a cheap repeating
 * series, and a plain walk over each column's bars works out the expected high and low again.
 * ColumnStart is called alone on bare numbers, so its cases reach billions of bars without
 * building any.
 */
#include "standins/chart_host/outputs/columns.h"

#include <gtest/gtest.h>

namespace bz::chart_host {
namespace {

Bars Wave(std::size_t count) {
    Bars bars;
    for (std::size_t i = 0; i < count; ++i) {
        // Runs between 96 (i = 34) and 116 (i = 50) and repeats after 85 bars, so a column's high
        // and low seldom sit at its edges.
        const double price = 100 + static_cast<double>(i % 17) - static_cast<double>(i % 5);
        bars.date_times.push_back(45355 + static_cast<double>(i) / 1440);
        bars.open.push_back(price);
        bars.close.push_back(price + 0.5);
        bars.high.push_back(price + 1);
        bars.low.push_back(price - 1);
        bars.volume.push_back(0);
    }
    return bars;
}

TEST(GatherColumns, GivesEachBarItsOwnColumnWhenThereIsRoom) {
    const Bars bars = Wave(5);
    const std::vector<Column> columns = GatherColumns(bars, 100);
    ASSERT_EQ(columns.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(columns[i].first, i);
        EXPECT_EQ(columns[i].end, i + 1);
        EXPECT_EQ(columns[i].open, bars.open[i]);
        EXPECT_EQ(columns[i].close, bars.close[i]);
    }
}

TEST(GatherColumns, GathersManyBarsIntoCandlesOfTheirRange) {
    // 64 bars on 63 columns leave exactly one column with two bars; 1001 is no multiple of 63, so
    // the columns there cannot all be equally long.
    for (std::size_t count : {std::size_t{1'000'000}, std::size_t{1001}, std::size_t{64}}) {
        const Bars bars = Wave(count);
        const std::size_t width = 63;
        const std::vector<Column> columns = GatherColumns(bars, width);
        ASSERT_EQ(columns.size(), std::min(count, width));
        std::size_t next = 0;
        for (const Column& column : columns) {
            ASSERT_EQ(column.first, next);  // every bar in exactly one column, in order
            ASSERT_GT(column.end, column.first);
            next = column.end;
            double high = bars.high[column.first], low = bars.low[column.first];
            for (std::size_t i = column.first; i < column.end; ++i) {
                high = std::max(high, bars.high[i]);
                low = std::min(low, bars.low[i]);
            }
            EXPECT_EQ(column.high, high);
            EXPECT_EQ(column.low, low);
            EXPECT_EQ(column.open, bars.open[column.first]);
            EXPECT_EQ(column.close, bars.close[column.end - 1]);
        }
        EXPECT_EQ(next, count);
    }
}

// The bounds of a column at the counts where k * size passes 2^32: in a 32-bit build from about
// 3.3 million bars on the default width's 1310 columns.
TEST(ColumnStart, IsExactWhereTheProductOfColumnAndBarsPassesThirtyTwoBits) {
    // `start` is k * size / count rounded down: 1309 * 3,300,000 is 4,319,700,000, past 2^32, and
    // divided by 1310 gives 3,297,480.9, so 3,297,480.
    const struct {
        std::size_t k, size, count, start;
    } cases[] = {
        {1309, 3'300'000, 1310, 3'297'480},
        {1310, 3'300'000, 1310, 3'300'000},  // the last column's end: every bar
        {655, 10'000'000, 1310, 5'000'000},
        {1, 4'294'967'295, 1310, 3'278'600},
        {1309, 4'294'967'295, 1310, 4'291'688'694},
        {3000, 4'000'000'000, 4000, 3'000'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnStart(c.k, c.size, c.count), c.start) << c.k << " of " << c.count;
    }
}

}  // namespace
}  // namespace bz::chart_host
