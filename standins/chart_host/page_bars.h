// The bars of a chart as the page reads them: a level-of-detail pyramid in a compact binary form.
// Level 0 is every bar; level k merges each run of 2^k bars (the last run may be shorter) into one
// candle, so that the page hands its canvas a few thousand candles at any zoom. Prices are whole
// ticks of 10^-decimals; each column is stored as little-endian int16, int32 or float64, the
// smallest that holds it exactly:
//   level 0: time (seconds from the first bar's midnight), close (ticks), open, high and low
//            (ticks less the close), volume (when any bar has one);
//   level k: high and low (ticks less the candle's open, which with its close the page reads from
//            level 0 at the candle's first and last bar), volume (the sum).
// Every column starts at a multiple of 8 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "standins/chart_host/bars.h"

namespace bz::chart_host {

struct PageBars {
    std::string layout_json;  // where each column is and how it is stored, for the page's script
    std::string bytes;
};

// Levels are made up to the first with no more than `top_level_candles` candles.
PageBars EncodePageBars(const Bars& bars, std::size_t top_level_candles = 512);

// The fewest decimals (0 to 8) at which every price is a whole number of ticks that fits an int32;
// when there is none, the most at which the ticks fit, and prices are rounded to them.
int PriceDecimals(const Bars& bars);

}  // namespace bz::chart_host
