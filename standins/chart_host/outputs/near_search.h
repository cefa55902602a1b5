// std::lower_bound over sorted values, searched for outward from a place near the answer: a
// chart's zones come a day after another, so that each one's bars lie close to the last one's,
// and a search over the whole chart's bars reached far into memory for each (measured on the
// page's zones).
#pragma once

#include <cstddef>
#include <vector>

namespace bz::chart_host {

// The first of `sorted` that is not less than `value` (its size when there is none), as
// std::lower_bound gives it; `near` is any index, the closer the quicker.
std::size_t LowerBoundNear(const std::vector<double>& sorted, double value, std::size_t near);

}  // namespace bz::chart_host
