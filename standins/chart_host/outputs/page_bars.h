// The bars of a chart as the page reads them: a level-of-detail pyramid in a compact binary form.
// Level 0 is every bar; level k merges each run of 2^k bars (the last run may be shorter) into one
// candle, so that the page hands its canvas a few thousand candles at any zoom. Prices are whole
// ticks of 10^-decimals; each column is stored as little-endian int16, int32 or float64, the
// smallest that holds it exactly:
//   level 0: time (whole seconds from the first bar's midnight, each less the bar's before),
//            close (ticks, each less the bar's before; the first bar's is the layout's
//            firstClose), open, high and low (ticks less the close),
//            volume (when any bar has one);
//   level k: open (ticks), close, high and low (ticks less the candle's open), volume (the sum,
//            added pairwise up the levels); stored from level 6 (64 bars a candle) up, the layout
//            listing the levels below with their span alone, for the page to merge from the bars.
// The bytes hold the top level first and the bars last, so that the first blocks draw the whole
// chart. Every column starts at a multiple of 8 bytes. In the page the bytes are cut into blocks of
// `block` bytes (the layout's), each deflated on its own and written as one line of base64: the
// blocks that start among the merged candles in the page's head, the others at its end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/outputs/column_values.h"
#include "standins/chart_host/outputs/deflate_block.h"
#include "standins/chart_host/outputs/page_layout.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {

// The pyramid made in two passes over the bars, neither of which keeps a column: the first finds
// each column's form and place (the layout), the second hands the bytes out in pieces. Any value of
// any level is made straight from the bars (or the one merged level kept), so that both passes run
// in parts on a pool's threads when one is given.
class PageBarsEncoder {
  public:
    // Levels are made up to the first with no more than `top_level_candles` candles.
    explicit PageBarsEncoder(const Bars& bars, std::size_t top_level_candles = 512,
                             standins::WorkerPool* pool = nullptr);

    // Finds every column's form and place that is not found yet; writing the bytes does too.
    void FindLayout();
    // Where each column is and how it is stored, for the page's script; once the layout is found.
    const std::string& layout_json() const { return layout_json_; }
    std::size_t byte_count() const { return byte_count_; }
    void WriteBytes(const std::function<void(std::string_view)>& sink);
    // The bytes as deflated blocks, each as a line of base64 (padded) ending in a line break.
    void WriteDeflatedBlocks(const std::function<void(std::string_view)>& sink);
    // The same, the blocks that start among the merged candles to `candles`, the others (the
    // bars') to `bars`.
    void WriteDeflatedBlocks(const std::function<void(std::string_view)>& candles,
                             const std::function<void(std::string_view)>& bars);
    // Gives back the merged level kept for the passes; any later pass makes it from the bars.
    void ReleaseKeptLevel();

  private:
    // Gives the column its form and place, after those before it.
    void Place(std::size_t column, bool integral, double largest);
    void Write(const std::function<void(std::string_view)>& candles,
               const std::function<void(std::string_view)>& bars, bool deflated);
    void FillBytes(std::size_t from, std::size_t to, char* out) const;
    // Each column's coding, chosen from its first bytes; and the coding of bytes [from, to).
    void ChooseCodings();
    DeflateCoding CodingOf(std::size_t from, std::size_t to) const;
    ColumnValues Values() const;

    const Bars& bars_;
    standins::WorkerPool* pool_;
    int decimals_;
    bool has_volume_ = false;
    bool volumes_add_exactly_ = false;    // see VolumeFacts
    std::vector<PageColumn> columns_;     // in the bytes' order
    std::vector<DeflateCoding> codings_;  // each column's, once chosen
    std::vector<double> kept_high_, kept_low_, kept_volume_;
    MergedLevel kept_;  // count 0: none kept
    int top_level_ = 0;
    std::string layout_json_;
    std::size_t byte_count_ = 0;
    std::size_t found_ = 0;        // the columns whose form is found, from the first
    std::size_t found_end_ = 0;    // where the last of them ends
    std::size_t candles_end_ = 0;  // where the merged candles' columns found so far end
};

// A deflated block as the page holds it: a line of base64 (padded) ending in a line break, into
// `line`.
void BlockLine(std::string_view stream, std::string& line);

struct PageBars {
    std::string layout_json;
    std::string bytes;
};

// The whole pyramid at once.
PageBars EncodePageBars(const Bars& bars, std::size_t top_level_candles = 512);

}  // namespace bz::chart_host
