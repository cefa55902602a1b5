// The values of the page's columns (page_bars.h has what each holds), any of them made from the
// bars alone, or from one merged level kept beside them.
#pragma once

#include <cstddef>
#include <vector>

#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/outputs/page_layout.h"
#include "standins/chart_host/outputs/whole_numbers.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {

// The highs, lows and volumes of one level, kept so that the levels above are made from it.
struct MergedLevel {
    int level = 0;
    std::size_t count = 0;
    const double *high = nullptr, *low = nullptr, *volume = nullptr;
};

// What the volumes are like, found in parts on `pool`'s threads when one is given.
struct VolumeFacts {
    bool any = false;  // some volume is not zero
    // Whole volumes, none a negative zero, whose sum stays within the doubles' whole numbers:
    // every partial sum is exact, so that any order of adding gives the pairwise sum.
    bool add_exactly = true;
};
VolumeFacts FindVolumeFacts(const std::vector<double>& volumes, standins::WorkerPool* pool);

class ColumnValues {
  public:
    // `kept`: the merged level kept, or one of count 0 for none.
    ColumnValues(const Bars& bars, int decimals, bool volumes_add_exactly, const MergedLevel& kept);

    // The column's values from index `from` up to `to`, into out[0 .. to - from).
    void Make(const PageColumn& column, std::size_t from, std::size_t to, double* out,
              std::vector<double>& scratch) const;

    // The candle of `levels_up` levels above `source` made of its values [first, end).
    void Merge(const MergedLevel& source, int levels_up, std::size_t first, std::size_t end,
               double& high, double& low, double& volume, std::vector<double>& scratch) const;

    const MergedLevel& bars_level() const { return bars_level_; }

  private:
    double Ticks(double price) const;
    double Seconds(std::size_t i) const;
    void MakeBarValues(PageField field, std::size_t from, std::size_t to, double* out) const;
    void MakeCandleValues(const PageColumn& column, std::size_t from, std::size_t to, double* out,
                          std::vector<double>& scratch) const;
    double MergedVolume(const double* volumes, std::size_t first, std::size_t end, int levels_up,
                        std::vector<double>& scratch) const;

    const Bars& bars_;
    double scale_, day0_;
    bool volumes_add_exactly_;
    MergedLevel bars_level_;
    const MergedLevel* kept_;  // null: none
};

}  // namespace bz::chart_host
