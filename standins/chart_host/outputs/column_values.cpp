/*
 * Makes the numbers of one column of the page's bars for a range of positions. ColumnValues::Make
 * sends level 0 to MakeBarValues, which reads single bars, and higher levels to MakeCandleValues,
 * which merges 2^level bars into a candle. Prices are rounded to whole ticks before they are
 * subtracted, so the differences are whole too. FindVolumeFacts tells whether the volumes add
 * without rounding, the property by which MergedVolume chooses its way of adding. The making
 * methods write to nothing but the caller's output and scratch, so ranges made at the same time
 * need their own of each.
 */
#include "standins/chart_host/outputs/column_values.h"

#include <algorithm>
#include <cmath>

namespace bz::chart_host {
namespace {

// The range must not be empty: there would be no element to read. The same holds for Lowest.
double Highest(const double* values, std::size_t first, std::size_t end) {
    return *std::max_element(values + first, values + end);
}

double Lowest(const double* values, std::size_t first, std::size_t end) {
    return *std::min_element(values + first, values + end);
}

// Adds from left to right, which agrees with PairwiseSum for certain just when no addition rounds.
double InOrderSum(const double* values, std::size_t first, std::size_t end) {
    double sum = 0;
    for (std::size_t i = first; i < end; ++i) sum += values[i];
    return sum;
}

// The sum as the levels add it: each level's pairs, a last one alone carried up. The candle
// starts at a multiple of its span, so that its pairs are the level's.
double PairwiseSum(const double* values, std::size_t first, std::size_t end, int levels_up,
                   std::vector<double>& sums) {
    std::size_t count = end - first;
    if (levels_up == 0) return values[first];
    // The first level of pairs is the longest, so this one size serves them all.
    sums.resize((count + 1) / 2);
    const double* below = values + first;
    for (int l = 1; l <= levels_up; ++l) {
        const std::size_t merged = (count + 1) / 2;
        for (std::size_t j = 0; j < merged; ++j) {
            // From the second level on, the sums are read and written in the same array. That
            // works because entry j is written after entries 2j and 2j + 1 are read, and later
            // pairs lie further on. Five values 1 to 5 over three levels become 3, 7, 5, then 10,
            // 5, then 15.
            const std::size_t a = 2 * j, b = std::min(2 * j + 1, count - 1);
            sums[j] = below[a] + (b == a ? 0 : below[b]);
        }
        below = sums.data();
        count = merged;
    }
    return sums[0];
}

}  // namespace

VolumeFacts FindVolumeFacts(const std::vector<double>& volumes, standins::WorkerPool* pool) {
    constexpr std::size_t kVolumesPerPart = std::size_t{64} << 10;
    const std::size_t parts = (volumes.size() + kVolumesPerPart - 1) / kVolumesPerPart;
    struct PartFacts {
        bool any = false, whole = true;
        double sum = 0;
    };
    std::vector<PartFacts> found(parts);
    // A part writes to its own entry of `found` alone, so the threads need no lock.
    standins::RunParts(pool, parts, [&](std::size_t part) {
        PartFacts& facts = found[part];
        const std::size_t end = std::min(volumes.size(), (part + 1) * kVolumesPerPart);
        for (std::size_t i = part * kVolumesPerPart; i < end; ++i) {
            const double v = volumes[i];
            facts.any |= v != 0;
            // The sign bit is tested rather than v < 0, so that -0 counts as not whole too.
            facts.whole &= IsWhole(v) && !std::signbit(v);
            facts.sum += v;
        }
    });
    // A sum of whole volumes that is not exact reaches 2^53 or more, in parts as in one.
    VolumeFacts facts;
    double sum = 0;
    for (const PartFacts& part : found) {
        facts.any |= part.any;
        facts.add_exactly &= part.whole;
        sum += part.sum;
    }
    // Up to 2^53 a double holds whole numbers exactly, so with no negative volume no partial sum
    // rounds, and the order of adding cannot change the result.
    facts.add_exactly &= sum < 0x1p53;
    return facts;
}

// bars_level_ points into the vectors of `bars`, and kept_ at `kept`, so both must outlive this
// object and the bars must not be resized. A kept level with count 0 is treated as none. If the
// volumes are not as many as the bars, they are treated as absent, and merged volumes come out as
// 0.
ColumnValues::ColumnValues(const Bars& bars, int decimals, bool volumes_add_exactly,
                           const MergedLevel& kept)
    : bars_(bars),
      scale_(std::pow(10.0, decimals)),
      day0_(bars.size() == 0 ? 0 : std::floor(bars.date_times[0])),
      volumes_add_exactly_(volumes_add_exactly),
      bars_level_{0, bars.size(), bars.high.data(), bars.low.data(),
                  bars.volume.size() == bars.size() ? bars.volume.data() : nullptr},
      kept_(kept.count != 0 ? &kept : nullptr) {}

// Writes to - from values to `out`, which must have room for them.
void ColumnValues::Make(const PageColumn& column, std::size_t from, std::size_t to, double* out,
                        std::vector<double>& scratch) const {
    if (column.level == 0) {
        MakeBarValues(column.field, from, to, out);
    } else {
        MakeCandleValues(column, from, to, out, scratch);
    }
}

// Gives prices as they are, not in ticks; `first` and `end` count entries of `source`, not bars.
void ColumnValues::Merge(const MergedLevel& source, int levels_up, std::size_t first,
                         std::size_t end, double& high, double& low, double& volume,
                         std::vector<double>& scratch) const {
    high = Highest(source.high, first, end);
    low = Lowest(source.low, first, end);
    volume = MergedVolume(source.volume, first, end, levels_up, scratch);
}

// With two decimals the scale is 100, so 100.25 becomes 10025.
double ColumnValues::Ticks(double price) const { return RoundHalfAway(price * scale_); }

// Whole seconds from the first bar's midnight, kept inside the bar's own day however the fraction
// rounds.
double ColumnValues::Seconds(std::size_t i) const {
    const double day_start = (RoundDown(bars_.date_times[i]) - day0_) * 86400;
    // A time a fraction of a second before midnight would round to second 86400, the next day's
    // first; the clamp holds it at 86399.
    return std::clamp(RoundHalfAway((bars_.date_times[i] - day0_) * 86400), day_start,
                      day_start + 86399);
}

void ColumnValues::MakeBarValues(PageField field, std::size_t from, std::size_t to,
                                 double* out) const {
    const Bars& b = bars_;
    switch (field) {
        case PageField::kLow:
            // Low, high and open are given relative to the same bar's close: a low of 99.50 under
            // a close of 100.25 is 9950 - 10025 = -75 at two decimals.
            for (std::size_t i = from; i < to; ++i) *out++ = Ticks(b.low[i]) - Ticks(b.close[i]);
            return;
        case PageField::kHigh:
            for (std::size_t i = from; i < to; ++i) *out++ = Ticks(b.high[i]) - Ticks(b.close[i]);
            return;
        case PageField::kOpen:
            for (std::size_t i = from; i < to; ++i) *out++ = Ticks(b.open[i]) - Ticks(b.close[i]);
            return;
        case PageField::kClose: {
            // Takes the close before the range from the bars, so a range made on its own has the
            // same values as it would within a longer one.
            double before = from == 0 ? 0 : Ticks(b.close[from - 1]);
            for (std::size_t i = from; i < to; ++i) {
                const double ticks = Ticks(b.close[i]);
                *out++ = i == 0 ? 0 : ticks - before;
                before = ticks;
            }
            return;
        }
        case PageField::kTime: {
            // Bar 0 has no special case here, unlike the close: its value is its seconds since
            // midnight, 34200 for 09:30.
            double before = from == 0 ? 0 : Seconds(from - 1);
            for (std::size_t i = from; i < to; ++i) {
                const double seconds = Seconds(i);
                *out++ = seconds - before;
                before = seconds;
            }
            return;
        }
        // Copied unscaled, and with no substitute for absent volumes: the bars must have one for
        // each position up to `to`.
        case PageField::kVolume:
            std::copy(b.volume.begin() + static_cast<std::ptrdiff_t>(from),
                      b.volume.begin() + static_cast<std::ptrdiff_t>(to), out);
            return;
    }
}

// Candle j of a level spans bars [j * span, (j + 1) * span), the last one up to the end; it is
// made from the highest level below it that is kept (the bars, or the merged candles).
void ColumnValues::MakeCandleValues(const PageColumn& column, std::size_t from, std::size_t to,
                                    double* out, std::vector<double>& scratch) const {
    const MergedLevel& source =
        kept_ != nullptr && kept_->level <= column.level ? *kept_ : bars_level_;
    // With a column at level 9 and a kept level 6, levels_up is 3, ratio 8 and span 512: candle 2
    // merges source entries 16 to 23 and opens with bar 1024.
    const int levels_up = column.level - source.level;
    const std::size_t ratio = std::size_t{1} << levels_up;
    const std::size_t span = std::size_t{1} << column.level;
    for (std::size_t j = from; j < to; ++j) {
        const std::size_t first = j * ratio, end = std::min(first + ratio, source.count);
        // Open and close are read from the bars at the candle's two ends, whichever source gives
        // the highs and lows.
        const double open = bars_.open[j * span];
        switch (column.field) {
            // The open is written in full and the other prices relative to it, whereas for single
            // bars the close is the reference.
            case PageField::kOpen:
                *out++ = Ticks(open);
                break;
            // The last candle may be short: with 10 bars and a span of 4, candle 2 closes at bar
            // min(12, 10) - 1 = 9.
            case PageField::kClose:
                *out++ =
                    Ticks(bars_.close[std::min((j + 1) * span, bars_.size()) - 1]) - Ticks(open);
                break;
            case PageField::kHigh:
                *out++ = Ticks(Highest(source.high, first, end)) - Ticks(open);
                break;
            case PageField::kLow:
                *out++ = Ticks(Lowest(source.low, first, end)) - Ticks(open);
                break;
            default:
                *out++ = MergedVolume(source.volume, first, end, levels_up, scratch);
                break;
        }
    }
}

double ColumnValues::MergedVolume(const double* volumes, std::size_t first, std::size_t end,
                                  int levels_up, std::vector<double>& scratch) const {
    // Where adding can round, pairs are used so that the result does not depend on the source
    // level, provided the kept volumes were themselves added in pairs.
    if (volumes == nullptr) return 0;
    return volumes_add_exactly_ ? InOrderSum(volumes, first, end)
                                : PairwiseSum(volumes, first, end, levels_up, scratch);
}

}  // namespace bz::chart_host
