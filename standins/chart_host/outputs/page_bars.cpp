#include "standins/chart_host/outputs/page_bars.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "standins/chart_host/outputs/base64.h"
#include "standins/chart_host/outputs/deflate_block.h"

namespace bz::chart_host {
namespace {

using Column = PageBarsEncoder::Column;
using Field = PageBarsEncoder::Field;
using MergedLevel = PageBarsEncoder::MergedLevel;

constexpr double kInt32Limit = 2147483647.0;
// Values made and bytes written per part of a pass, and the values made at once.
constexpr std::size_t kValuesPerPart = std::size_t{64} << 10;
constexpr std::size_t kBatch = 2048;
// The bytes of one piece of the second pass: a multiple of 8 (every column starts at a multiple of
// 8, so that no value is cut by a piece's start).
constexpr std::size_t kPieceBytes = 24 * 2048;
// The bytes of one deflated block in the page (the last one may be shorter): small, so that the
// blocks made at once on a pool's threads, with their deflated bytes and text, take little memory.
constexpr std::size_t kBlockBytes = 2 * kPieceBytes;
// The level kept for the levels above it: each of them then reads 1/16 of what the bars hold.
constexpr int kKeptLevel = 4;
// The levels below this one are not stored: the page merges their few bars a candle as it draws
// them (they are drawn only where a view holds a few thousand bars at most).
constexpr int kFirstStoredLevel = 6;

double Scale(int decimals) { return std::pow(10.0, decimals); }

bool FitsInt32(double value) { return std::abs(value) <= kInt32Limit; }

// std::round, std::floor and a whole-number test without the library's calls, for the values that
// prices and times take: below 2^31 the integer part is one conversion (on the 32-bit target too)
// and the fraction is exact; a zero keeps its sign, as the library's do.
constexpr double kFast = 0x1p31;

double Whole(double value) { return static_cast<double>(static_cast<std::int32_t>(value)); }

inline double Round(double value) {
    if (!(std::abs(value) < kFast)) return std::round(value);
    const double whole = Whole(value), fraction = value - whole;
    return std::copysign(whole + (fraction >= 0.5 ? 1 : fraction <= -0.5 ? -1 : 0), value);
}

inline double Floor(double value) {
    if (!(std::abs(value) < kFast)) return std::floor(value);
    const double whole = Whole(value);
    return std::copysign(whole > value ? whole - 1 : whole, value);
}

inline bool IsWhole(double value) {
    if (!(std::abs(value) < kFast)) return std::isfinite(value) && value == std::floor(value);
    return value == Whole(value);
}

const char* FieldName(Field field) {
    switch (field) {
        case Field::kLow:
            return "low";
        case Field::kHigh:
            return "high";
        case Field::kOpen:
            return "open";
        case Field::kClose:
            return "close";
        case Field::kTime:
            return "time";
        case Field::kVolume:
            return "volume";
    }
    return "";
}

// Whole volumes, none a negative zero, whose sum stays within the doubles' whole numbers: every
// partial sum is exact, so that any order of adding gives the pairwise sum.
bool VolumesAddExactly(const std::vector<double>& volumes) {
    double sum = 0;
    for (const double v : volumes) {
        if (!IsWhole(v) || std::signbit(v)) return false;
        sum += v;
    }
    return sum < 0x1p53;
}

// Any value of any column, made from the bars alone.
class ValueMaker {
  public:
    ValueMaker(const Bars& bars, int decimals, bool volumes_add_exactly, const MergedLevel& kept)
        : bars_(bars),
          scale_(Scale(decimals)),
          day0_(bars.size() == 0 ? 0 : std::floor(bars.date_times[0])),
          volumes_add_exactly_(volumes_add_exactly),
          bars_level_{0, bars.size(), bars.high.data(), bars.low.data(),
                      bars.volume.size() == bars.size() ? bars.volume.data() : nullptr},
          cache_(kept.count != 0 ? &kept : nullptr) {}

    // The column's values from index `from` up to `to`, into out[0 .. to - from).
    void Make(const Column& column, std::size_t from, std::size_t to, double* out,
              std::vector<double>& scratch) const {
        if (column.level == 0) {
            MakeBarValues(column.field, from, to, out);
        } else {
            MakeCandleValues(column, from, to, out, scratch);
        }
    }

    // The candle of `levels_up` levels above `source` made of its values [first, end).
    void Merge(const MergedLevel& source, int levels_up, std::size_t first, std::size_t end,
               double& high, double& low, double& volume, std::vector<double>& scratch) const {
        high = Extreme<Most>(source.high, first, end);
        low = Extreme<Least>(source.low, first, end);
        volume = MergedVolume(source.volume, first, end, levels_up, scratch);
    }

    const MergedLevel& bars_level() const { return bars_level_; }

  private:
    double Ticks(double price) const { return Round(price * scale_); }

    // Whole seconds from the first bar's midnight, kept inside the bar's own day however the
    // fraction rounds.
    double Seconds(std::size_t i) const {
        const double day_start = (Floor(bars_.date_times[i]) - day0_) * 86400;
        return std::clamp(Round((bars_.date_times[i] - day0_) * 86400), day_start,
                          day_start + 86399);
    }

    void MakeBarValues(Field field, std::size_t from, std::size_t to, double* out) const {
        const Bars& b = bars_;
        switch (field) {
            case Field::kLow:
                for (std::size_t i = from; i < to; ++i)
                    *out++ = Ticks(b.low[i]) - Ticks(b.close[i]);
                return;
            case Field::kHigh:
                for (std::size_t i = from; i < to; ++i) {
                    *out++ = Ticks(b.high[i]) - Ticks(b.close[i]);
                }
                return;
            case Field::kOpen:
                for (std::size_t i = from; i < to; ++i) {
                    *out++ = Ticks(b.open[i]) - Ticks(b.close[i]);
                }
                return;
            case Field::kClose:
                for (std::size_t i = from; i < to; ++i) {
                    *out++ = i == 0 ? 0 : Ticks(b.close[i]) - Ticks(b.close[i - 1]);
                }
                return;
            case Field::kTime:
                for (std::size_t i = from; i < to; ++i) {
                    *out++ = Seconds(i) - (i == 0 ? 0 : Seconds(i - 1));
                }
                return;
            case Field::kVolume:
                std::copy(b.volume.begin() + static_cast<std::ptrdiff_t>(from),
                          b.volume.begin() + static_cast<std::ptrdiff_t>(to), out);
                return;
        }
    }

    // Candle j of a level spans bars [j * span, (j + 1) * span), the last one up to the end; it is
    // made from the highest level below it that is kept (the bars, or the merged candles).
    void MakeCandleValues(const Column& column, std::size_t from, std::size_t to, double* out,
                          std::vector<double>& scratch) const {
        const MergedLevel& source =
            cache_ != nullptr && cache_->level <= column.level ? *cache_ : bars_level_;
        const int levels_up = column.level - source.level;
        const std::size_t ratio = std::size_t{1} << levels_up;
        const std::size_t span = std::size_t{1} << column.level;
        for (std::size_t j = from; j < to; ++j) {
            const std::size_t first = j * ratio, end = std::min(first + ratio, source.count);
            const double open = bars_.open[j * span];
            switch (column.field) {
                case Field::kOpen:
                    *out++ = Ticks(open);
                    break;
                case Field::kClose:
                    *out++ = Ticks(bars_.close[std::min((j + 1) * span, bars_.size()) - 1]) -
                             Ticks(open);
                    break;
                case Field::kHigh:
                    *out++ = Ticks(Extreme<Most>(source.high, first, end)) - Ticks(open);
                    break;
                case Field::kLow:
                    *out++ = Ticks(Extreme<Least>(source.low, first, end)) - Ticks(open);
                    break;
                default:
                    *out++ = MergedVolume(source.volume, first, end, levels_up, scratch);
                    break;
            }
        }
    }

    struct Most {
        static double Of(double a, double b) { return std::max(a, b); }
    };
    struct Least {
        static double Of(double a, double b) { return std::min(a, b); }
    };

    // The highest or lowest of values[first .. end), on four chains at once.
    template <class Which>
    static double Extreme(const double* values, std::size_t first, std::size_t end) {
        double a = values[first], b = a, c = a, d = a;
        std::size_t i = first + 1;
        for (; i + 4 <= end; i += 4) {
            a = Which::Of(a, values[i]);
            b = Which::Of(b, values[i + 1]);
            c = Which::Of(c, values[i + 2]);
            d = Which::Of(d, values[i + 3]);
        }
        for (; i < end; ++i) a = Which::Of(a, values[i]);
        return Which::Of(Which::Of(a, b), Which::Of(c, d));
    }

    double MergedVolume(const double* volumes, std::size_t first, std::size_t end, int levels_up,
                        std::vector<double>& scratch) const {
        if (volumes == nullptr) return 0;
        return volumes_add_exactly_ ? InOrderSum(volumes, first, end)
                                    : PairwiseSum(volumes, first, end, levels_up, scratch);
    }

    static double InOrderSum(const double* v, std::size_t first, std::size_t end) {
        double a = 0, b = 0, c = 0, d = 0;
        std::size_t i = first;
        for (; i + 4 <= end; i += 4) {
            a += v[i];
            b += v[i + 1];
            c += v[i + 2];
            d += v[i + 3];
        }
        for (; i < end; ++i) a += v[i];
        return (a + b) + (c + d);
    }

    // The sum as the levels add it: each level's pairs, a last one alone carried up. The candle
    // starts at a multiple of its span, so that its pairs are the level's.
    static double PairwiseSum(const double* values, std::size_t first, std::size_t end,
                              int levels_up, std::vector<double>& sums) {
        std::size_t count = end - first;
        if (levels_up == 0) return values[first];
        sums.resize((count + 1) / 2);
        const double* below = values + first;
        for (int l = 1; l <= levels_up; ++l) {
            const std::size_t merged = (count + 1) / 2;
            for (std::size_t j = 0; j < merged; ++j) {
                const std::size_t a = 2 * j, b = std::min(2 * j + 1, count - 1);
                sums[j] = below[a] + (b == a ? 0 : below[b]);
            }
            below = sums.data();
            count = merged;
        }
        return sums[0];
    }

    const Bars& bars_;
    double scale_, day0_;
    bool volumes_add_exactly_;
    MergedLevel bars_level_;
    const MergedLevel* cache_;
};

// An i16 or i32 column's value: whole and within an int32.
std::uint32_t Integer(double value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

template <std::size_t Width>
void PutValues(const double* values, std::size_t count, char* out) {
    static_assert(std::endian::native == std::endian::little);
    for (std::size_t i = 0; i < count; ++i, out += Width) {
        if constexpr (Width == 8) {
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(values[i]);
            std::memcpy(out, &bits, 8);
        } else {
            const std::uint32_t bits = Integer(values[i]);
            std::memcpy(out, &bits, Width);
        }
    }
}

std::string Description(const Column& column) {
    const char* type = column.width == 8 ? "f64" : column.width == 4 ? "i32" : "i16";
    return std::string("{\"type\": \"") + type +
           "\", \"offset\": " + std::to_string(column.offset) +
           ", \"count\": " + std::to_string(column.count) + "}";
}

// The layout's text: each level's columns in the order the page reads them.
std::string LayoutJson(std::size_t n, int decimals, double day0, double first_close,
                       std::size_t bytes, int top, const std::vector<Column>& columns) {
    std::string json =
        "{\"count\": " + std::to_string(n) + ", \"bytes\": " + std::to_string(bytes) +
        ", \"block\": " + std::to_string(kBlockBytes) +
        ", \"firstClose\": " + std::to_string(static_cast<std::int64_t>(first_close)) +
        ", \"priceDecimals\": " + std::to_string(decimals) +
        ", \"day0\": " + std::to_string(static_cast<std::int64_t>(day0));
    for (int level = 0; level <= top; ++level) {
        if (level > 0) {
            json += level == 1 ? ",\n \"levels\": [" : "},";
            json += "\n  {\"span\": " + std::to_string(std::size_t{1} << level);
        }
        bool first = level == 0;
        for (const Field field : {Field::kTime, Field::kClose, Field::kOpen, Field::kHigh,
                                  Field::kLow, Field::kVolume}) {
            for (const Column& column : columns) {
                if (column.level != level || column.field != field) continue;
                json += first ? ",\n \"" : ", \"";
                json += FieldName(field);
                json += "\": " + Description(column);
                first = false;
            }
        }
    }
    json += top > 0 ? "}]}" : ",\n \"levels\": []}";
    return json;
}

}  // namespace

int PriceDecimals(const Bars& bars, standins::WorkerPool* pool) {
    const std::vector<double>* const prices[] = {&bars.open, &bars.high, &bars.low, &bars.close};
    const std::size_t n = bars.size();
    const std::size_t parts_per_column =
        std::max<std::size_t>(1, (n + kValuesPerPart - 1) / kValuesPerPart);
    const std::size_t parts = 4 * parts_per_column;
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
        const double scale = Scale(decimals);
        if (!FitsInt32(largest * scale)) break;
        fitting = decimals;
        std::atomic<bool> exact{true};
        standins::RunParts(pool, parts, [&](std::size_t part) {
            if (!exact.load(std::memory_order_relaxed)) return;
            for (auto [p, end] = part_range(part); p != end; ++p) {
                if (Round(*p * scale) / scale != *p) {
                    exact.store(false, std::memory_order_relaxed);
                    return;
                }
            }
        });
        if (exact) return decimals;
    }
    return fitting;
}

PageBarsEncoder::PageBarsEncoder(const Bars& bars, std::size_t top_level_candles,
                                 standins::WorkerPool* pool)
    : bars_(bars), pool_(pool), decimals_(PriceDecimals(bars, pool)) {
    const std::size_t n = bars.size();
    has_volume_ =
        std::any_of(bars.volume.begin(), bars.volume.end(), [](double v) { return v != 0; });
    volumes_add_exactly_ = VolumesAddExactly(bars.volume);

    // The bytes hold the levels from the top down, the bars last: a page can draw the whole chart
    // from its first blocks. The layout lists the columns in the reading order.
    int level = 0;
    std::vector<std::size_t> counts;
    for (std::size_t count = n; count > top_level_candles;) {
        count = (count + 1) / 2;
        ++level;
        counts.push_back(count);
    }
    top_level_ = level;
    for (int l = level; l >= kFirstStoredLevel; --l) {
        for (const Field field :
             {Field::kOpen, Field::kClose, Field::kHigh, Field::kLow, Field::kVolume}) {
            if (field != Field::kVolume || has_volume_)
                columns_.push_back({l, field, counts[static_cast<std::size_t>(l - 1)], 0, 0});
        }
    }
    for (const Field field :
         {Field::kTime, Field::kClose, Field::kOpen, Field::kHigh, Field::kLow, Field::kVolume}) {
        if (field != Field::kVolume || has_volume_) columns_.push_back({0, field, n, 0, 0});
    }

    // The kept level, merged from the bars in parts.
    if (level >= kFirstStoredLevel) {
        const ValueMaker from_bars(bars, decimals_, volumes_add_exactly_, kept_);
        const std::size_t span = std::size_t{1} << kKeptLevel;
        const std::size_t count = (n + span - 1) / span;
        kept_high_.resize(count);
        kept_low_.resize(count);
        kept_volume_.resize(count);
        standins::RunParts(pool_, (count + kValuesPerPart - 1) / kValuesPerPart,
                           [&](std::size_t part) {
                               std::vector<double> scratch;
                               for (std::size_t j = part * kValuesPerPart;
                                    j < std::min(count, (part + 1) * kValuesPerPart); ++j) {
                                   from_bars.Merge(from_bars.bars_level(), kKeptLevel, j * span,
                                                   std::min(n, (j + 1) * span), kept_high_[j],
                                                   kept_low_[j], kept_volume_[j], scratch);
                               }
                           });
        kept_ = {kKeptLevel, count, kept_high_.data(), kept_low_.data(), kept_volume_.data()};
    }
}

void PageBarsEncoder::FindForm(std::size_t c) {
    // The column's smallest exact form, from its values made in parts.
    struct Finding {
        bool integral = true;
        double largest = 0;
    };
    Column& column = columns_[c];
    std::vector<Finding> findings((column.count + kValuesPerPart - 1) / kValuesPerPart);
    const ValueMaker maker(bars_, decimals_, volumes_add_exactly_, kept_);
    standins::RunParts(pool_, findings.size(), [&](std::size_t part) {
        const std::size_t from = part * kValuesPerPart;
        const std::size_t to = std::min(column.count, from + kValuesPerPart);
        std::vector<double> values(kBatch), scratch;
        Finding& finding = findings[part];
        for (std::size_t at = from; at < to; at += kBatch) {
            const std::size_t count = std::min(kBatch, to - at);
            maker.Make(column, at, at + count, values.data(), scratch);
            for (std::size_t i = 0; i < count; ++i) {
                finding.integral &= IsWhole(values[i]);
                finding.largest = std::max(finding.largest, std::abs(values[i]));
            }
        }
    });
    Finding found;
    for (const Finding& finding : findings) {
        found.integral &= finding.integral;
        found.largest = std::max(found.largest, finding.largest);
    }
    column.width = !found.integral || !FitsInt32(found.largest) ? 8
                   : found.largest <= 32767                     ? 2
                                                                : 4;
    column.offset = (found_end_ + 7) / 8 * 8;
    found_end_ = column.offset + column.count * static_cast<std::size_t>(column.width);
    if (column.level > 0) candles_end_ = found_end_;
    if (++found_ == columns_.size()) {
        byte_count_ = found_end_;
        const std::size_t n = bars_.size();
        layout_json_ = LayoutJson(n, decimals_, n == 0 ? 0 : std::floor(bars_.date_times[0]),
                                  n == 0 ? 0 : Round(bars_.close[0] * Scale(decimals_)),
                                  byte_count_, top_level_, columns_);
    }
}

void PageBarsEncoder::FindLayout() {
    while (found_ < columns_.size()) FindForm(found_);
}

void PageBarsEncoder::FillBytes(std::size_t from, std::size_t to, char* out) const {
    std::memset(out, 0, to - from);  // the gaps before columns that start at a multiple of 8
    const ValueMaker maker(bars_, decimals_, volumes_add_exactly_, kept_);
    std::vector<double> values(kBatch), scratch;
    for (const Column& column : columns_) {
        const auto width = static_cast<std::size_t>(column.width);
        const std::size_t begin = column.offset, end = begin + column.count * width;
        const std::size_t low = std::max(from, begin), high = std::min(to, end);
        if (low >= high) continue;
        char* at = out + (low - from);
        for (std::size_t i = (low - begin) / width, last = (high - begin) / width; i < last;) {
            const std::size_t count = std::min(kBatch, last - i);
            maker.Make(column, i, i + count, values.data(), scratch);
            if (width == 8) {
                PutValues<8>(values.data(), count, at);
            } else if (width == 4) {
                PutValues<4>(values.data(), count, at);
            } else {
                PutValues<2>(values.data(), count, at);
            }
            at += count * width;
            i += count;
        }
    }
}

void PageBarsEncoder::Write(const std::function<void(std::string_view)>& candles,
                            const std::function<void(std::string_view)>& bars, bool deflated) {
    const std::size_t batch = pool_ != nullptr ? static_cast<std::size_t>(pool_->threads()) : 1;
    const std::size_t piece_bytes = deflated ? kBlockBytes : kPieceBytes;
    std::vector<std::string> bytes(batch, std::string(piece_bytes, '\0'));
    std::vector<std::string> streams(deflated ? batch : 0), texts(deflated ? batch : 0);
    std::vector<std::size_t> lengths(batch);
    std::size_t next = 0;  // the first piece not yet handed out
    // Every piece that lies wholly within the first `end` bytes (all of them, `last`).
    const auto hand_out = [&](std::size_t end, bool last) {
        const std::size_t ready = last ? (end + piece_bytes - 1) / piece_bytes : end / piece_bytes;
        for (; next < ready;) {
            const std::size_t count = std::min(batch, ready - next);
            standins::RunParts(pool_, count, [&](std::size_t k) {
                const std::size_t from = (next + k) * piece_bytes;
                const std::size_t to = std::min(end, from + piece_bytes);
                FillBytes(from, to, bytes[k].data());
                lengths[k] = to - from;
                if (!deflated) return;
                DeflateBlock(std::string_view(bytes[k].data(), to - from), streams[k]);
                texts[k].resize((streams[k].size() + 2) / 3 * 4 + 1);
                // Blocks are told apart by the line break after each.
                const std::size_t length = Base64Text(streams[k], texts[k].data());
                texts[k][length] = '\n';
                lengths[k] = length + 1;
            });
            for (std::size_t k = 0; k < count; ++k) {
                // The candles' columns come before the bars', and are all found before a piece
                // that starts among the bars is handed out.
                const auto& sink = (next + k) * piece_bytes < candles_end_ ? candles : bars;
                sink(std::string_view(deflated ? texts[k].data() : bytes[k].data(), lengths[k]));
            }
            next += count;
        }
    };
    // Each column's bytes go out as soon as its form, and so its place, is known: the first pieces
    // are on their way before the last columns' forms are found.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (c == found_) FindForm(c);
        const Column& column = columns_[c];
        hand_out(column.offset + column.count * static_cast<std::size_t>(column.width), false);
    }
    hand_out(byte_count_, true);
}

void PageBarsEncoder::WriteBytes(const std::function<void(std::string_view)>& sink) {
    Write(sink, sink, false);
}

void PageBarsEncoder::WriteDeflatedBlocks(const std::function<void(std::string_view)>& sink) {
    Write(sink, sink, true);
}

void PageBarsEncoder::WriteDeflatedBlocks(const std::function<void(std::string_view)>& candles,
                                          const std::function<void(std::string_view)>& bars) {
    Write(candles, bars, true);
}

void PageBarsEncoder::ReleaseKeptLevel() {
    kept_ = {};
    for (auto* kept : {&kept_high_, &kept_low_, &kept_volume_}) std::vector<double>().swap(*kept);
}

PageBars EncodePageBars(const Bars& bars, std::size_t top_level_candles) {
    PageBarsEncoder encoder(bars, top_level_candles);
    encoder.FindLayout();
    PageBars out{encoder.layout_json(), {}};
    out.bytes.reserve(encoder.byte_count());
    encoder.WriteBytes([&](std::string_view piece) { out.bytes += piece; });
    return out;
}

}  // namespace bz::chart_host
