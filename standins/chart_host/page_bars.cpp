/*
 * Packs bars into one block of binary columns and a JSON text that tells each column's type,
 * offset and count, followed by coarser levels of merged candles. One generator of columns is
 * walked twice: the first walk picks the smallest exact number type for each column and lays out
 * the offsets, the second writes the bytes with the widths picked. Widths are matched to columns
 * by position alone, so both walks must see the same columns in the same order. Prices are stored
 * as whole ticks, whose decimals are settled before the first walk.
 */
#include "standins/chart_host/page_bars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace bz::chart_host {
namespace {

constexpr double kInt32Limit = 2147483647.0;

double Scale(int decimals) { return std::pow(10.0, decimals); }

// The range is symmetric, so -2147483648 counts as not fitting; a NaN does not fit either.
bool FitsInt32(double value) { return std::abs(value) <= kInt32Limit; }

// std::round, std::floor and a whole-number test without the library's calls, for the values that
// prices and times take: below 2^31 the integer part is one conversion (on the 32-bit target too)
// and the fraction is exact; a zero keeps its sign, as the library's do.
constexpr double kFast = 0x1p31;

// The conversion is defined only while the integer part fits an int32, so callers test against
// kFast first.
double Whole(double value) { return static_cast<double>(static_cast<std::int32_t>(value)); }

inline double Round(double value) {
    // Written as a negated comparison so that a NaN, as well as an infinity, goes to the library.
    if (!(std::abs(value) < kFast)) return std::round(value);
    // Comparing the fraction avoids the error of adding a half first: 0.49999999999999994 + 0.5
    // rounds to 1, while its fraction is below 0.5 and gives 0. For -2.5 the whole is -2 and the
    // fraction -0.5, giving -3.
    const double whole = Whole(value), fraction = value - whole;
    return std::copysign(whole + (fraction >= 0.5 ? 1 : fraction <= -0.5 ? -1 : 0), value);
}

inline double Floor(double value) {
    if (!(std::abs(value) < kFast)) return std::floor(value);
    const double whole = Whole(value);
    // The conversion cuts towards zero, so a negative fraction lands one too high: -2.5 gives -2,
    // then -3.
    return std::copysign(whole > value ? whole - 1 : whole, value);
}

inline bool IsWhole(double value) {
    // An infinity equals its own floor, hence the separate test for finite values.
    if (!(std::abs(value) < kFast)) return std::isfinite(value) && value == std::floor(value);
    return value == Whole(value);
}

// Hands `visit` every column in order: visit.Level(span) before each merged level's columns, and
// visit.Column(name, count, value), where value(i) makes the column's i-th value.
template <class Visitor>
void VisitColumns(const Bars& bars, int decimals, std::size_t top_level_candles, Visitor& visit) {
    const std::size_t n = bars.size();
    const double scale = Scale(decimals);
    // Each price is rounded to ticks before any subtraction, so adding a stored difference to the
    // reference's ticks gives back the price's own ticks. At two decimals a close of 100.25 is
    // 10025 and a high of 100.50 is 10050, stored as 25; such small differences often fit an i16.
    const auto ticks = [scale](double price) { return Round(price * scale); };
    const double day0 = n == 0 ? 0 : std::floor(bars.date_times[0]);
    const bool has_volume =
        std::any_of(bars.volume.begin(), bars.volume.end(), [](double v) { return v != 0; });

    // The bytes hold each group's columns lows first: the order in which the first encoder
    // happened to make them, kept so that every page stays as it was. The layout lists them in
    // the reading order.
    visit.Column("low", n,
                 [&](std::size_t i) { return ticks(bars.low[i]) - ticks(bars.close[i]); });
    visit.Column("high", n,
                 [&](std::size_t i) { return ticks(bars.high[i]) - ticks(bars.close[i]); });
    visit.Column("open", n,
                 [&](std::size_t i) { return ticks(bars.open[i]) - ticks(bars.close[i]); });
    visit.Column("close", n, [&](std::size_t i) { return ticks(bars.close[i]); });
    visit.Column("time", n, [&](std::size_t i) {
        // Whole seconds, kept inside the bar's own day however the fraction rounds.
        const double day_start = (Floor(bars.date_times[i]) - day0) * 86400;
        // A time 0.999999 into a day is 86399.91 seconds, which rounds to 86400, the next day's
        // midnight; the clamp brings it back to 86399.
        return std::clamp(Round((bars.date_times[i] - day0) * 86400), day_start, day_start + 86399);
    });
    if (has_volume) visit.Column("volume", n, [&](std::size_t i) { return bars.volume[i]; });

    // Each level from the one below, merged in place: highs, lows and volumes in absolute terms.
    std::vector<double> high, low, volume;
    const double *below_high = bars.high.data(), *below_low = bars.low.data(),
                 *below_volume = bars.volume.data();
    std::size_t span = 1;
    // Counts halve rounding up until they are within the limit: 10 candles with a limit of 3 give
    // levels of 5 (span 2) and 3 (span 4).
    for (std::size_t count = n; count > top_level_candles;) {
        const std::size_t below = count;
        count = (count + 1) / 2;
        span *= 2;
        // Sized once, for the largest level; later levels use a shorter front part, so the
        // pointers taken below stay valid.
        if (high.empty()) {
            high.resize(count);
            low.resize(count);
            if (has_volume) volume.resize(count);
        }
        for (std::size_t j = 0; j < count; ++j) {
            // Candle j is written after its sources at 2j and 2j + 1 are read, and later candles
            // read further on, so a level can overwrite the one below. With an odd count the last
            // candle has no partner: b falls back to a, and its volume is added once.
            const std::size_t a = 2 * j, b = std::min(2 * j + 1, below - 1);
            high[j] = std::max(below_high[a], below_high[b]);
            low[j] = std::min(below_low[a], below_low[b]);
            if (has_volume) volume[j] = below_volume[a] + (b == a ? 0 : below_volume[b]);
        }
        below_high = high.data();
        below_low = low.data();
        below_volume = volume.data();
        // The columns read the shared high, low and volume buffers, which the next round
        // overwrites, so a visitor must use the values before its call returns. The reference is
        // the open of the candle's first bar; j * span stays below n because count is n / span
        // rounded up.
        visit.Level(span);
        visit.Column("low", count,
                     [&](std::size_t j) { return ticks(low[j]) - ticks(bars.open[j * span]); });
        visit.Column("high", count,
                     [&](std::size_t j) { return ticks(high[j]) - ticks(bars.open[j * span]); });
        if (has_volume) visit.Column("volume", count, [&](std::size_t j) { return volume[j]; });
    }
}

// The first pass: each column's smallest exact form, its place, and the layout's text.
struct LayoutPass {
    std::string json;
    std::vector<int> widths;
    std::size_t offset = 0;
    bool in_level = false;
    std::vector<std::pair<const char*, std::string>> group;  // the current group's descriptions

    void Level(std::size_t span) {
        // The finished group has to be written while in_level still tells whether it belongs to
        // the bars or to a level.
        EndGroup();
        json += in_level ? "}," : ",\n \"levels\": [";
        json += "\n  {\"span\": " + std::to_string(span);
        in_level = true;
    }

    template <class Value>
    void Column(const char* name, std::size_t count, const Value& value) {
        bool integral = true;
        double largest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double v = value(i);
            integral &= IsWhole(v);
            // std::max passes over a NaN here, but IsWhole has already rejected it, so the column
            // becomes f64.
            largest = std::max(largest, std::abs(v));
        }
        const char* type = !integral || !FitsInt32(largest) ? "f64"
                           : largest <= 32767               ? "i16"
                                                            : "i32";
        // Reads the width off the type's name: f64 is 8 bytes, i16 is 2 and i32 is 4.
        widths.push_back(type[0] == 'f' ? 8 : type[1] == '1' ? 2 : 4);
        // Each column starts at a multiple of 8, enough for the widest type: ten i16 values from
        // offset 0 end at 20, and the next column starts at 24. BytesPass pads by the same rule.
        offset = (offset + 7) / 8 * 8;
        group.emplace_back(name, std::string("{\"type\": \"") + type +
                                     "\", \"offset\": " + std::to_string(offset) +
                                     ", \"count\": " + std::to_string(count) + "}");
        offset += count * static_cast<std::size_t>(widths.back());
    }

    // Writes the group in reading order, whatever order the columns were made in; a column that
    // was not made, such as an all-zero volume, gets no key. A comma always comes first, since the
    // opening fields or the span stand before it.
    void EndGroup() {
        bool first = !in_level;
        for (const char* name : {"time", "close", "open", "high", "low", "volume"}) {
            for (const auto& [column, description] : group) {
                if (std::string_view(column) != name) continue;
                json += first ? ",\n \"" : ", \"";
                json += column;
                json += "\": " + description;
                first = false;
            }
        }
        group.clear();
    }

    void Finish() {
        EndGroup();
        json += in_level ? "}]}" : ",\n \"levels\": []}";
    }
};

// The second pass: every column's bytes, in pieces of a fixed buffer.
class BytesPass {
  public:
    // Keeps references to the widths and the sink, so both must outlive the pass.
    BytesPass(const std::vector<int>& widths, const std::function<void(std::string_view)>& sink)
        : widths_(widths), sink_(sink), buffer_(kPiece, '\0') {}

    void Level(std::size_t /*span*/) {}

    template <class Value>
    void Column(const char* /*name*/, std::size_t count, const Value& value) {
        // Takes the next width by position, so even an empty column must be visited to keep the
        // count in step.
        const int width = widths_[column_++];
        while (written_ % 8 != 0) Put<1>(0);
        if (width == 8) {
            for (std::size_t i = 0; i < count; ++i) Put<8>(std::bit_cast<std::uint64_t>(value(i)));
        } else if (width == 4) {
            for (std::size_t i = 0; i < count; ++i) Put<4>(Integer(value(i)));
        } else {
            for (std::size_t i = 0; i < count; ++i) Put<2>(Integer(value(i)));
        }
    }

    // Also called by Put when the buffer is full. The piece points into the buffer, which is then
    // reused, so the sink must take what it needs before it returns. Without the call at the end
    // the last piece would be lost.
    void Finish() {
        if (used_ > 0) sink_(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }

  private:
    static constexpr std::size_t kPiece = 48 * 1024;

    // An i16 or i32 column's value: whole and within an int32.
    static std::uint64_t Integer(double value) {
        // Goes through the signed type because converting a negative double straight to an
        // unsigned one is undefined. -25 becomes 0xFFFFFFE7, and an i16 column keeps its low bytes
        // E7 FF.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    }

    // The value's low `Width` bytes, least significant first.
    template <std::size_t Width>
    void Put(std::uint64_t value) {
        // The copy takes the value's first bytes in memory, which are its low ones only on a
        // little-endian machine.
        static_assert(std::endian::native == std::endian::little);
        if (used_ + Width > kPiece) Finish();
        std::memcpy(buffer_.data() + used_, &value, Width);
        used_ += Width;
        written_ += Width;
    }

    const std::vector<int>& widths_;
    const std::function<void(std::string_view)>& sink_;
    std::string buffer_;
    std::size_t used_ = 0, written_ = 0, column_ = 0;
};

}  // namespace

int PriceDecimals(const Bars& bars) {
    double largest = 0;
    for (const auto* prices : {&bars.open, &bars.high, &bars.low, &bars.close}) {
        for (double p : *prices) largest = std::max(largest, std::abs(p));
    }
    int fitting = 0;
    for (int decimals = 0; decimals <= 8; ++decimals) {
        const double scale = Scale(decimals);
        // More decimals only make the largest price bigger, so the search ends here. With a
        // largest of 30000.123456, four decimals give about 300 million ticks and five give 3
        // billion, too many, so at most 4 is returned.
        if (!FitsInt32(largest * scale)) break;
        fitting = decimals;
        bool exact = true;
        for (const auto* prices : {&bars.open, &bars.high, &bars.low, &bars.close}) {
            for (double p : *prices) {
                // Exact means that dividing the ticks gives back the very same double: 1.25 comes
                // back as 1.3 at one decimal and as 1.25 at two. A NaN never compares equal, so it
                // rules out an exact result.
                if (Round(p * scale) / scale != p) {
                    exact = false;
                    break;
                }
            }
            if (!exact) break;
        }
        if (exact) return decimals;
    }
    return fitting;
}

PageBarsEncoder::PageBarsEncoder(const Bars& bars, std::size_t top_level_candles)
    : bars_(bars), top_level_candles_(top_level_candles), decimals_(PriceDecimals(bars)) {
    const std::size_t n = bars.size();
    const double day0 = n == 0 ? 0 : std::floor(bars.date_times[0]);
    LayoutPass layout;
    // The walk appends to this opening text, so it must be in place first. day0 is reckoned as in
    // VisitColumns, since the time column counts seconds from it.
    layout.json = "{\"count\": " + std::to_string(n) +
                  ", \"priceDecimals\": " + std::to_string(decimals_) +
                  ", \"day0\": " + std::to_string(static_cast<std::int64_t>(day0));
    VisitColumns(bars_, decimals_, top_level_candles_, layout);
    layout.Finish();
    layout_json_ = std::move(layout.json);
    widths_ = std::move(layout.widths);
    byte_count_ = layout.offset;
}

void PageBarsEncoder::WriteBytes(const std::function<void(std::string_view)>& sink) const {
    // A fresh pass starts again at the first column and an empty buffer, so each call writes the
    // whole block.
    BytesPass bytes(widths_, sink);
    VisitColumns(bars_, decimals_, top_level_candles_, bytes);
    bytes.Finish();
}

PageBars EncodePageBars(const Bars& bars, std::size_t top_level_candles) {
    const PageBarsEncoder encoder(bars, top_level_candles);
    PageBars out{encoder.layout_json(), {}};
    out.bytes.reserve(encoder.byte_count());
    encoder.WriteBytes([&](std::string_view piece) { out.bytes += piece; });
    return out;
}

}  // namespace bz::chart_host
