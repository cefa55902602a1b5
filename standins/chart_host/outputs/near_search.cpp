/*
 * Steps away from `near` in doubling strides until the answer is bracketed, then lets
 * std::lower_bound finish inside the bracket.
 */
#include "standins/chart_host/outputs/near_search.h"

#include <algorithm>

namespace bz::chart_host {

std::size_t LowerBoundNear(const std::vector<double>& sorted, double value, std::size_t near) {
    const std::size_t n = sorted.size();
    near = std::min(near, n);
    // Every value before `low` is less than `value`; the one at `high` is not, or high is n.
    std::size_t low = 0, high = n;
    if (near < n && sorted[near] < value) {
        low = near + 1;
        // With `near` 10 and the answer 15, the steps reach 11, 12 and 14, then stop at 18,
        // leaving [15, 18) to search.
        for (std::size_t step = 1; near + step < n; step *= 2) {
            if (!(sorted[near + step] < value)) {
                high = near + step;
                break;
            }
            low = near + step + 1;
        }
    } else {
        high = near;
        // The limit keeps the unsigned near - step from wrapping; if no smaller value is met, low
        // stays 0.
        for (std::size_t step = 1; step <= near; step *= 2) {
            if (sorted[near - step] < value) {
                low = near - step + 1;
                break;
            }
            high = near - step;
        }
    }
    const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(low);
    const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(high);
    return static_cast<std::size_t>(std::lower_bound(first, last, value) - sorted.begin());
}

}  // namespace bz::chart_host
