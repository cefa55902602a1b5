#include "standins/chart_host/outputs/near_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace bz::chart_host {
namespace {

// Against std::lower_bound for every value around every element, from every place to search
// from, on sets of values of several sizes, the empty one among them.
TEST(LowerBoundNear, FindsWhatLowerBoundFindsFromAnyPlace) {
    for (const std::size_t size : {0, 1, 2, 3, 7, 16, 33}) {
        std::vector<double> sorted;
        for (std::size_t i = 0; i < size; ++i) sorted.push_back(10.0 * static_cast<double>(i) + 5);
        std::vector<double> values = {-std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::infinity()};
        for (const double v : sorted) values.insert(values.end(), {v - 1, v, v + 1});
        for (const double value : values) {
            const auto expected = static_cast<std::size_t>(
                std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
            for (std::size_t near = 0; near <= size + 2; ++near) {
                EXPECT_EQ(LowerBoundNear(sorted, value, near), expected)
                    << size << " values, " << value << " from " << near;
            }
        }
    }
}

}  // namespace
}  // namespace bz::chart_host
