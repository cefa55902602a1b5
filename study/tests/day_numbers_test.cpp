#include "study/day_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
