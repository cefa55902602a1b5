#include "standins/chart_host/outputs/page_bars.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "standins/chart_host/outputs/base64.h"
#include "standins/chart_host/outputs/deflate_block.h"
#include "standins/chart_host/outputs/price_decimals.h"
#include "standins/common/thread_sync.h"

namespace bz::chart_host {
namespace {

// Values made and bytes written per part of a pass, and the values made at once.
constexpr std::size_t kValuesPerPart = std::size_t{64} << 10;
constexpr std::size_t kBatch = 2048;
// The bytes of one piece of the second pass: a multiple of 8 (every column starts at a multiple of
// 8, so that no value is cut by a piece's start).
constexpr std::size_t kPieceBytes = 24 * 2048;
// The bytes of one deflated block in the page (the last one may be shorter): small, so that the
// blocks made at once on a pool's threads, with their deflated bytes and text, take little memory.
constexpr std::size_t kBlockBytes = 2 * kPieceBytes;
// The levels below this one are not stored: the page merges their few bars a candle as it draws
// them (they are drawn only where a view holds a few thousand bars at most).
constexpr int kFirstStoredLevel = 6;
// The level kept for the levels stored, the lowest of them: each reads 1/64 of what the bars hold
// (a lower one, 1/16 of the bars, was as fast and held four times the memory; measured).
constexpr int kKeptLevel = kFirstStoredLevel;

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

// A block's bytes and their deflated stream.
struct BlockScratch {
    std::string bytes, stream;
};

// How many pieces may wait, made ahead of their turn: one for each thread.
std::size_t Ahead(const standins::WorkerPool* pool) {
    return pool != nullptr ? static_cast<std::size_t>(pool->threads()) : 1;
}

// The blocks' scratch, taken for a block and given back after it, so that there are only as many
// as blocks made at once. Not thread_local: a MinGW thread that ends can free such an object's
// memory before its destructor has run (a crash under Wine, on the pool's threads' exit).
class ScratchShelf {
  public:
    BlockScratch Take() {
        std::lock_guard<standins::Mutex> lock(mutex_);
        if (shelf_.empty()) return {};
        BlockScratch scratch = std::move(shelf_.back());
        shelf_.pop_back();
        return scratch;
    }
    void Give(BlockScratch scratch) {
        std::lock_guard<standins::Mutex> lock(mutex_);
        shelf_.push_back(std::move(scratch));
    }

  private:
    standins::Mutex mutex_;
    std::vector<BlockScratch> shelf_;
};

}  // namespace

PageBarsEncoder::PageBarsEncoder(const Bars& bars, std::size_t top_level_candles,
                                 standins::WorkerPool* pool)
    : bars_(bars), pool_(pool), decimals_(PriceDecimals(bars, pool)) {
    const std::size_t n = bars.size();
    const VolumeFacts volumes = FindVolumeFacts(bars.volume, pool);
    has_volume_ = volumes.any;
    volumes_add_exactly_ = volumes.add_exactly;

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
        for (const PageField field : {PageField::kOpen, PageField::kClose, PageField::kHigh,
                                      PageField::kLow, PageField::kVolume}) {
            if (field != PageField::kVolume || has_volume_)
                columns_.push_back({l, field, counts[static_cast<std::size_t>(l - 1)], 0, 0});
        }
    }
    for (const PageField field : {PageField::kTime, PageField::kClose, PageField::kOpen,
                                  PageField::kHigh, PageField::kLow, PageField::kVolume}) {
        if (field != PageField::kVolume || has_volume_) columns_.push_back({0, field, n, 0, 0});
    }

    // The kept level, merged from the bars in parts.
    if (level >= kFirstStoredLevel) {
        const ColumnValues from_bars = Values();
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

namespace {

// What a column's values are like: all whole or not, and the largest's size.
struct ColumnFinding {
    bool integral = true;
    double largest = 0;
};

}  // namespace

void PageBarsEncoder::FindLayout() {
    // Every column's parts in one pass: a pass per column waited for its slowest part each time.
    struct Part {
        std::size_t column, from, to;
    };
    std::vector<Part> parts;
    for (std::size_t c = found_; c < columns_.size(); ++c) {
        for (std::size_t from = 0; from < columns_[c].count; from += kValuesPerPart) {
            parts.push_back({c, from, std::min(columns_[c].count, from + kValuesPerPart)});
        }
    }
    std::vector<ColumnFinding> findings(parts.size());
    const ColumnValues maker = Values();
    standins::RunParts(pool_, parts.size(), [&](std::size_t k) {
        const Part& part = parts[k];
        std::vector<double> values(kBatch), scratch;
        ColumnFinding& finding = findings[k];
        for (std::size_t at = part.from; at < part.to; at += kBatch) {
            const std::size_t count = std::min(kBatch, part.to - at);
            maker.Make(columns_[part.column], at, at + count, values.data(), scratch);
            for (std::size_t i = 0; i < count; ++i) {
                finding.integral &= IsWhole(values[i]);
                finding.largest = std::max(finding.largest, std::abs(values[i]));
            }
        }
    });
    std::size_t k = 0;
    for (std::size_t c = found_; c < columns_.size(); ++c) {
        ColumnFinding found;
        for (; k < parts.size() && parts[k].column == c; ++k) {
            found.integral &= findings[k].integral;
            found.largest = std::max(found.largest, findings[k].largest);
        }
        Place(c, found.integral, found.largest);
    }
}

void PageBarsEncoder::Place(std::size_t c, bool integral, double largest) {
    PageColumn& column = columns_[c];
    // The column's smallest exact form.
    column.width = !integral || !FitsInt32(largest) ? 8 : largest <= 32767 ? 2 : 4;
    column.offset = (found_end_ + 7) / 8 * 8;
    found_end_ = column.offset + column.count * static_cast<std::size_t>(column.width);
    if (column.level > 0) candles_end_ = found_end_;
    if (++found_ == columns_.size()) {
        byte_count_ = found_end_;
        const std::size_t n = bars_.size();
        const double first_close =
            n == 0 ? 0 : std::round(bars_.close[0] * std::pow(10.0, decimals_));
        const double day0 = n == 0 ? 0 : std::floor(bars_.date_times[0]);
        layout_json_ =
            PageLayoutJson({n, byte_count_, kBlockBytes, static_cast<std::int64_t>(first_close),
                            decimals_, static_cast<std::int64_t>(day0), top_level_},
                           columns_);
    }
}

ColumnValues PageBarsEncoder::Values() const {
    return ColumnValues(bars_, decimals_, volumes_add_exactly_, kept_);
}

void PageBarsEncoder::FillBytes(std::size_t from, std::size_t to, char* out) const {
    std::memset(out, 0, to - from);  // the gaps before columns that start at a multiple of 8
    const ColumnValues maker = Values();
    std::vector<double> values(kBatch), scratch;
    for (const PageColumn& column : columns_) {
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

// A column of at least a block tries both codings on its first bytes and keeps codes alone where
// they come out no larger: its later blocks then take half the time (a column of noise-like
// volumes at a million bars: 22 ms of the pool's time, not 44, and 2% smaller). The choice rests on
// the bytes alone, so the same bars give the same page.
void PageBarsEncoder::ChooseCodings() {
    constexpr std::size_t kSampleBytes = 16 * 1024;
    codings_.assign(columns_.size(), DeflateCoding::kRepeatsAndCodes);
    std::vector<std::size_t> large;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].count * static_cast<std::size_t>(columns_[c].width) >= kBlockBytes) {
            large.push_back(c);
        }
    }
    standins::RunParts(pool_, large.size(), [&](std::size_t k) {
        const PageColumn& column = columns_[large[k]];
        std::string sample(kSampleBytes, '\0'), both[2];
        FillBytes(column.offset, column.offset + kSampleBytes, sample.data());
        DeflateBlock(sample, both[0], DeflateCoding::kRepeatsAndCodes);
        DeflateBlock(sample, both[1], DeflateCoding::kCodesAlone);
        if (both[1].size() <= both[0].size()) codings_[large[k]] = DeflateCoding::kCodesAlone;
    });
}

// Codes alone only where every column among the bytes takes them.
DeflateCoding PageBarsEncoder::CodingOf(std::size_t from, std::size_t to) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::size_t begin = columns_[c].offset;
        const std::size_t end =
            begin + columns_[c].count * static_cast<std::size_t>(columns_[c].width);
        if (begin < to && from < end && codings_[c] != DeflateCoding::kCodesAlone) {
            return DeflateCoding::kRepeatsAndCodes;
        }
    }
    return DeflateCoding::kCodesAlone;
}

void PageBarsEncoder::Write(const std::function<void(std::string_view)>& candles,
                            const std::function<void(std::string_view)>& bars, bool deflated) {
    FindLayout();
    if (deflated) ChooseCodings();
    const std::size_t piece_bytes = deflated ? kBlockBytes : kPieceBytes;
    std::size_t handed = 0;
    ScratchShelf scratches;
    standins::MakeRangesInOrder(
        pool_, byte_count_, piece_bytes, Ahead(pool_),
        [&](std::size_t from, std::size_t to, std::string& text) {
            if (!deflated) {
                text.resize(to - from);
                FillBytes(from, to, text.data());
                return;
            }
            BlockScratch scratch = scratches.Take();
            scratch.bytes.resize(to - from);
            FillBytes(from, to, scratch.bytes.data());
            DeflateBlock(scratch.bytes, scratch.stream, CodingOf(from, to));
            BlockLine(scratch.stream, text);
            scratches.Give(std::move(scratch));
        },
        [&](std::string_view text) {
            // The candles' columns come before the bars'.
            (handed++ * piece_bytes < candles_end_ ? candles : bars)(text);
        });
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

void BlockLine(std::string_view stream, std::string& line) {
    line.resize((stream.size() + 2) / 3 * 4 + 1);
    // Blocks are told apart by the line break after each.
    const std::size_t length = Base64Text(stream, line.data());
    line[length] = '\n';
    line.resize(length + 1);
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
