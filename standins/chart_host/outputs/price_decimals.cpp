/*
 * Finds the fewest decimals, up to 8, at which every price survives rounding to whole ticks and
 * back. One parallel pass finds the largest magnitude, which bounds the scale, then each candidate
 * gets a pass of its own.
 */
#include "standins/chart_host/outputs/price_decimals.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "standins/chart_host/outputs/whole_numbers.h"

namespace bz::chart_host {
namespace {

constexpr std::size_t kValuesPerPart = std::size_t{64} << 10;

}  // namespace

int PriceDecimals(const Bars& bars, standins::WorkerPool* pool) {
    const std::vector<double>* const prices[] = {&bars.open, &bars.high, &bars.low, &bars.close};
    const std::size_t n = bars.size();
    const std::size_t parts_per_column =
        std::max<std::size_t>(1, (n + kValuesPerPart - 1) / kValuesPerPart);
    const std::size_t parts = 4 * parts_per_column;
    // Parts are numbered column after column: 100000 bars make two parts a column, so part 5 is
    // the lows from 65536 on. Without bars the ranges are empty and the result is 0.
    const auto part_range = [&](std::size_t part) {
        const std::vector<double>& column = *prices[part / parts_per_column];
        const std::size_t from = std::min(n, part % parts_per_column * kValuesPerPart);
        return std::pair(column.data() + from, column.data() + std::min(n, from + kValuesPerPart));
    };

    std::vector<double> largest_of(parts, 0);
    standins::RunParts(pool, parts, [&](std::size_t part) {
        double largest = 0;
        for (auto [p, end] = part_range(part); p != end; ++p)
            largest = std::max(largest, std::abs(*p));
        largest_of[part] = largest;
    });
    const double largest = *std::max_element(largest_of.begin(), largest_of.end());

    int fitting = 0;
    for (int decimals = 0; decimals <= 8; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        // A largest price of 30000.5 stops at 5 decimals, as 3000050000 exceeds an int32.
        if (!FitsInt32(largest * scale)) break;
        fitting = decimals;
        std::atomic<bool> exact{true};
        standins::RunParts(pool, parts, [&](std::size_t part) {
            if (!exact.load(std::memory_order_relaxed)) return;
            for (auto [p, end] = part_range(part); p != end; ++p) {
                // For 0.25, one decimal gives 0.3 and fails; two give 25 ticks and 0.25 again.
                if (RoundHalfAway(*p * scale) / scale != *p) {
                    exact.store(false, std::memory_order_relaxed);
                    return;
                }
            }
        });
        if (exact) return decimals;
    }
    // No candidate was exact, so the most decimals that still fit are used and some prices get
    // rounded.
    return fitting;
}

}  // namespace bz::chart_host
