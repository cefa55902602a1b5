/*
 * Holds RoundHalfAway, RoundDown and IsWhole to the results of std::round and std::floor, bit for
 * bit except for NaNs. One helper compares two doubles, a second runs the three functions on a
 * value, and the tests feed it chosen edge values and then a large pseudo-random set.
 */
#include "standins/chart_host/outputs/whole_numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace bz::chart_host {
namespace {

// The same double, down to the sign of a zero; a NaN for a NaN (their bits are the platform's).
void ExpectSame(double expected, double got, double of, const char* what) {
    // NaNs are handled first because their sign and payload may differ between two correct
    // results.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << what << " of a NaN";
        return;
    }
    // Compared as bits because == takes 0.0 and -0.0 for equal, and rounding -0.3 must give -0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(got))
        << what << " of " << of << " (bits " << std::bit_cast<std::uint64_t>(of) << ")";
}

void ExpectAsTheLibrary(double value) {
    ExpectSame(std::round(value), RoundHalfAway(value), value, "round");
    ExpectSame(std::floor(value), RoundDown(value), value, "floor");
    // An infinity equals its own floor, so only the isfinite test keeps it from counting as whole.
    EXPECT_EQ(std::isfinite(value) && value == std::floor(value), IsWhole(value)) << value;
}

TEST(WholeNumbers, RoundAndFloorAsTheLibraryAtTheEdges) {
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 is the double just below a half: adding 0.5 to it gives 1.0, so rounding
    // by floor(x + 0.5) would answer 1 instead of 0. 4503599627370495.5 is 2^52 - 0.5, the largest
    // double that still has a fraction.
    const std::vector<double> edges = {0.0,
                                       -0.0,
                                       0.3,
                                       -0.3,
                                       0.5,
                                       -0.5,
                                       1.5,
                                       -1.5,
                                       2.5,
                                       -2.5,
                                       0.49999999999999994,
                                       -0.49999999999999994,
                                       0.5000000000000001,
                                       4503599627370495.5,
                                       -4503599627370495.5,
                                       0x1p52,
                                       -0x1p52,
                                       0x1p52 + 1,
                                       0x1p53 - 1,
                                       0x1p53,
                                       1e300,
                                       -1e300,
                                       std::numeric_limits<double>::denorm_min(),
                                       -std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::max(),
                                       inf,
                                       -inf,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       -std::numeric_limits<double>::quiet_NaN(),
                                       471275.0,
                                       4712.75 * 100,
                                       0.1 * 3 * 100};
    for (const double value : edges) ExpectAsTheLibrary(value);
}

TEST(WholeNumbers, RoundAndFloorAsTheLibraryOnManyValues) {
    // A fixed seed, so a failure comes back with the same values on the next run.
    std::mt19937_64 random(20240304);
    for (int i = 0; i < 200000; ++i) {
        // Halves and near-halves at every scale, and doubles of any bits.
        const double whole = std::ldexp(static_cast<double>(random() >> 11), -(i % 60));
        // The shift by 11 leaves 53 bits, which a double holds exactly, and ldexp scales them down
        // by up to 2^59. The nextafter case below is the neighbour of the half on the side of
        // zero, where rounding must not go up.
        ExpectAsTheLibrary(whole + 0.5);
        ExpectAsTheLibrary(-whole - 0.5);
        ExpectAsTheLibrary(std::nextafter(whole + 0.5, 0.0));
        // Any 64 bits make a double, so this also reaches huge and tiny values and, rarely,
        // infinities and NaNs.
        ExpectAsTheLibrary(std::bit_cast<double>(random()));
    }
}

}  // namespace
}  // namespace bz::chart_host
