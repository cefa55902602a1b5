#pragma once

#include <cmath>

#include "standins/chart_host/inputs/bars.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {

// The fewest decimals (0 to 8) at which every price is a whole number of ticks that fits an int32;
// when there is none, the most at which the ticks fit, and prices are rounded to them. In parts
// on a pool's threads when one is given.
int PriceDecimals(const Bars& bars, standins::WorkerPool* pool = nullptr);

// Whether a value fits a column of int32.
inline bool FitsInt32(double value) { return std::abs(value) <= 2147483647.0; }

}  // namespace bz::chart_host
