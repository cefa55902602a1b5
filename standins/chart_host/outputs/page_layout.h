// Where each column of the page's bars lies in their bytes, how it is stored, and the layout's
// text that tells the page's script (page_bars.h has the format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bz::chart_host {

enum class PageField { kLow, kHigh, kOpen, kClose, kTime, kVolume };

struct PageColumn {
    int level;
    PageField field;
    std::size_t count;
    int width;  // 2, 4 or 8 (a float64)
    std::size_t offset;
};

// What the layout says besides the columns.
struct PageLayoutHeader {
    std::size_t count;  // bars
    std::size_t bytes;
    std::size_t block;
    std::int64_t first_close;  // ticks
    int price_decimals;
    std::int64_t day0;  // the first bar's day serial
    int top_level;
};

// The layout's text: each level's columns in the order the page reads them.
std::string PageLayoutJson(const PageLayoutHeader& header, const std::vector<PageColumn>& columns);

}  // namespace bz::chart_host
