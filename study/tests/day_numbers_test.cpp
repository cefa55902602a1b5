#include "study/day_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace bz::study {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(BarDay, IsTheFloorTowardMinusInfinity) {
    const struct {
        double date_time;
        std::int32_t day;
    } cases[] = {
        {8.0, 8},
        {7.999, 7},
        {8.75, 8},
        {-0.25, -1},
        {-1.0, -1},
        {0.0, 0},
        {-0.0, 0},
        {46378.99999, 46378},
        {2147483647.5, 2147483647},
        {-2147483648.0, INT32_MIN},
        {kNaN, INT32_MIN},
        {1e300, INT32_MIN},
        {-kInfinity, INT32_MIN},
        {2147483648.0, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(BarDay(c.date_time), c.day) << c.date_time;
}

TEST(ReaderDateDay, RoundsToTheNearestDayInThirtyTwoBitReals) {
    const struct {
        double date;
        std::int64_t day;
    } cases[] = {
        {10.5, 11},
        {10.49, 10},
        {10.0, 10},
        {-0.5, -1},
        {-0.4, 0},
        {-10.5, -11},
        {-10.49, -10},
        {0.49999997, 0},    // the largest 32-bit real below one half
        {0.4999999999, 1},  // narrows to 0.5
        // Between 2^15 and 2^16 days a 32-bit real steps by 1/256.
        {40000.499, 40001},
        {40000.49, 40000},
        {32768.499, 32769},
        {65535.49, 65535},
        {16777217.0, 16777216},  // beyond 2^24 the narrowing itself moves the date
        {kNaN, kNoReaderDay},
        {kInfinity, kNoReaderDay},
        {-kInfinity, kNoReaderDay},
        {1e300, kNoReaderDay},
        {3e9, kNoReaderDay},
    };
    for (const auto& c : cases) EXPECT_EQ(ReaderDateDay(c.date), c.day) << c.date;
}

// Every date that reduces to a day lies in the day's window, which stays narrow: dates up to four
// times its reach either side, and either side of its bounds. Near 2^15 days a date 0.501 from the
// day still reduces to it, and beyond 2^24 the narrowing moves dates by whole days.
TEST(ReaderDateWindow, HoldsEveryDateThatReducesToItsDay) {
    const std::int32_t days[] = {0,        1,          -1,          10,        -11,
                                 40001,    32769,      65535,       -65536,    16777216,
                                 16777217, 1073741824, -1073741825, INT32_MAX, INT32_MIN};
    const double known_dates[] = {40000.499, 32768.499, 16777217.0, 0.4999999999, -0.5, -10.5};
    for (const std::int32_t day : days) {
        const ReaderDateWindow window = ReaderDateWindowOf(day);
        EXPECT_LT(window.high - window.low, 2.5 + std::fabs(static_cast<double>(day)) * 0x1p-21)
            << day;
        std::vector<double> dates(std::begin(known_dates), std::end(known_dates));
        const double reach = window.high - day;
        for (int step = -4000; step <= 4000; ++step) dates.push_back(day + reach * step / 1000.0);
        for (const double bound : {window.low, window.high}) {
            dates.push_back(std::nextafter(bound, -kInfinity));
            dates.push_back(std::nextafter(bound, kInfinity));
        }
        int inside = 0;
        for (const double date : dates) {
            const bool reduces_to_day = ReaderDateDay(date) == day;
            inside += reduces_to_day;
            if (reduces_to_day) {
                EXPECT_FALSE(window.Excludes(date)) << day << ": " << date;
            }
        }
        // No date reduces to the lowest day, nor beyond 2^24 to a day that is no 32-bit real.
        if (day != INT32_MIN && static_cast<double>(static_cast<float>(day)) == day) {
            EXPECT_GT(inside, 0) << day;
        }
    }
    EXPECT_FALSE(ReaderDateWindowOf(0).Excludes(kNaN));
    EXPECT_TRUE(ReaderDateWindowOf(46378).Excludes(46380.0));
    EXPECT_TRUE(ReaderDateWindowOf(46378).Excludes(kInfinity));
}

TEST(NarrowToFloat, RoundsToNearestAndPastTheLargestToInfinity) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    EXPECT_EQ(NarrowToFloat(100.25), 100.25f);
    EXPECT_EQ(NarrowToFloat(0.1), 0.1f);
    EXPECT_EQ(NarrowToFloat(double{kLargest}), kLargest);
    EXPECT_EQ(NarrowToFloat(0x1.fffffefp127), kLargest);
    EXPECT_EQ(NarrowToFloat(0x1.ffffffp127), std::numeric_limits<float>::infinity());
    EXPECT_EQ(NarrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(NarrowToFloat(kNaN)));
}

}  // namespace
}  // namespace bz::study
