// A chart as one self-contained HTML page: the charting library, the page's script, the bars as a
// level-of-detail pyramid and every zone drawing, all inline, so it opens from disk with no
// network and no server. The page draws candles, volume, day boundaries, both axes and the zones,
// and lets the user zoom, pan, fit a day and hover a zone.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/chart_host/outputs/held_text.h"
#include "standins/chart_host/outputs/page_bars.h"
#include "standins/chart_host/run/chart.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {

// The chart's share of the run's summary line.
struct PageCounts {
    std::size_t requests = 0;
    std::size_t refused = 0;
};

// A page in two parts: its head, which holds the merged candles and nothing that a study's run may
// change, so that it can be written while the studies run; then its body, once they have. The
// bars themselves are made with the head and held until they end the body: a browser reads the
// page up to its script, and draws the whole chart, without them.
class ChartPageWriter {
  public:
    // The bars' passes run on `pool`'s threads when one is given.
    explicit ChartPageWriter(const Chart& chart, standins::WorkerPool* pool = nullptr);
    // Once written, what only the head needs is given back.
    void WriteHead(const std::function<void(std::string_view)>& sink);
    // Once written, the bars held are given back.
    void WriteBody(const std::vector<std::string>& legend, PageCounts counts,
                   const std::function<void(std::string_view)>& sink);

  private:
    const Chart& chart_;
    standins::WorkerPool* pool_;
    PageBarsEncoder bars_;
    HeldText held_bars_;     // their blocks' lines, made with the head
    std::string days_json_;  // the bars' days, made with the head
    std::size_t day_count_;
};

// `legend`: one line per study instance of the chart, in order, already fit to show (no password).
// The page is handed to `sink` in pieces as it is made; it is never held whole.
void WriteChartPage(const Chart& chart, const std::vector<std::string>& legend, PageCounts counts,
                    const std::function<void(std::string_view)>& sink);
// The same page as one text.
std::string ChartPage(const Chart& chart, const std::vector<std::string>& legend,
                      PageCounts counts);

}  // namespace bz::chart_host
