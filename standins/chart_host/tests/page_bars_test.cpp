#include "standins/chart_host/outputs/page_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "standins/chart_host/outputs/column_values.h"
#include "standins/chart_host/outputs/deflate_block.h"
#include "standins/chart_host/outputs/price_decimals.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

using nlohmann::json;

// Reads a column back as the page's script does.
std::vector<double> Column(const PageBars& encoded, const json& column) {
    const std::string type = column["type"];
    const std::size_t offset = column["offset"], count = column["count"];
    EXPECT_EQ(offset % 8, 0u);
    const std::size_t width = type == "i16" ? 2 : type == "i32" ? 4 : 8;
    EXPECT_LE(offset + count * width, encoded.bytes.size());
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t bits = 0;
        for (std::size_t b = 0; b < width; ++b) {
            bits |= std::uint64_t{static_cast<std::uint8_t>(encoded.bytes[offset + i * width + b])}
                    << (8 * b);
        }
        if (type == "i16") {
            values.push_back(static_cast<std::int16_t>(bits));
        } else if (type == "i32") {
            values.push_back(static_cast<std::int32_t>(bits));
        } else {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            values.push_back(value);
        }
    }
    return values;
}

// `count` one-minute bars from 09:30 on 2024-03-04, the day changing every `per_day`, with prices
// in ticks of `tick` (1/ticks_per_unit, so that each price is the double of its decimal text, as
// read from a file) and volumes in steps of `volume_step`.
Bars Sample(std::size_t count, std::size_t per_day, double ticks_per_unit, double volume_step) {
    Bars bars;
    const auto price = [&](double ticks) {
        return (4700 * ticks_per_unit + ticks) / ticks_per_unit;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const double day = 45355 + static_cast<double>(i / per_day);
        bars.date_times.push_back(day + (570.0 + static_cast<double>(i % per_day)) / 1440);
        const double base = std::round(40 * std::sin(static_cast<double>(i) * 0.37));
        bars.open.push_back(price(base));
        bars.high.push_back(price(base + static_cast<double>(i % 7)));
        bars.low.push_back(price(base - static_cast<double>(i % 5)));
        bars.close.push_back(price(base + static_cast<double>(i % 3) - 1));
        bars.volume.push_back(volume_step * static_cast<double>(i % 11));
    }
    return bars;
}

TEST(PriceDecimals, TakesTheFewestDecimalsThatHoldEveryPriceExactly) {
    struct Case {
        double price;
        int decimals;
    };
    for (const Case& c : {Case{4712, 0}, Case{4712.5, 1}, Case{4712.25, 2}, Case{1.1, 1},
                          Case{0.00012345, 8}, Case{1.0 / 3, 8},
                          // Too large for eight decimals in an int32: as many as fit, rounded.
                          Case{123456.789012, 4}}) {
        Bars bars = Sample(3, 390, 1, 1);
        for (auto* prices : {&bars.high, &bars.low, &bars.close, &bars.open}) {
            std::fill(prices->begin(), prices->end(), 1.0);
        }
        bars.low[1] = c.price;
        EXPECT_EQ(PriceDecimals(bars), c.decimals) << c.price;
    }
}

TEST(EncodePageBars, KeepsEveryBarAndMergesEachLevelFromTheBarsItSpans) {
    struct Case {
        std::size_t count;
        double ticks_per_unit, volume_step;
    };
    for (const Case& c :
         {Case{1000, 4, 100}, Case{1001, 100, 0.5}, Case{3, 1, 0}, Case{600, 4, 1e9},
          // Bytes across many of the encoder's pieces.
          Case{9000, 4, 100}}) {
        SCOPED_TRACE(c.count);
        const Bars bars = Sample(c.count, 390, c.ticks_per_unit, c.volume_step);
        const PageBars encoded = EncodePageBars(bars, 100);
        const json layout = json::parse(encoded.layout_json);
        ASSERT_EQ(layout["count"], c.count);
        const double scale = std::pow(10.0, layout["priceDecimals"].get<int>());
        const double day0 = layout["day0"];
        const auto time = Column(encoded, layout["time"]);
        const auto close = Column(encoded, layout["close"]);
        const auto open = Column(encoded, layout["open"]);
        const auto high = Column(encoded, layout["high"]);
        const auto low = Column(encoded, layout["low"]);
        ASSERT_EQ(layout.contains("volume"), c.volume_step != 0);
        const auto volume =
            c.volume_step != 0 ? Column(encoded, layout["volume"]) : std::vector<double>();
        double seconds = 0, close_ticks = layout["firstClose"];
        for (std::size_t i = 0; i < c.count; ++i) {
            seconds += time[i];
            close_ticks += close[i];
            EXPECT_EQ(seconds, std::round((bars.date_times[i] - day0) * 86400)) << i;
            EXPECT_EQ(close_ticks / scale, bars.close[i]) << i;
            EXPECT_EQ((close_ticks + open[i]) / scale, bars.open[i]) << i;
            EXPECT_EQ((close_ticks + high[i]) / scale, bars.high[i]) << i;
            EXPECT_EQ((close_ticks + low[i]) / scale, bars.low[i]) << i;
            if (c.volume_step != 0) {
                EXPECT_EQ(volume[i], bars.volume[i]) << i;
            }
        }
        // Levels of 2, 4, 8, ... bars, up to the first of no more than 100 candles; those of
        // 64 bars and more stored, the rest for the page to merge.
        std::size_t span = 1, candles = c.count;
        for (const json& level : layout["levels"]) {
            span *= 2;
            candles = (candles + 1) / 2;
            ASSERT_EQ(level["span"], span);
            ASSERT_EQ(level.contains("high"), span >= 64) << span;
            if (span < 64) continue;
            const auto level_open = Column(encoded, level["open"]);
            const auto level_close = Column(encoded, level["close"]);
            const auto level_high = Column(encoded, level["high"]);
            const auto level_low = Column(encoded, level["low"]);
            ASSERT_EQ(level_high.size(), candles);
            const auto level_volume =
                c.volume_step != 0 ? Column(encoded, level["volume"]) : std::vector<double>();
            for (std::size_t j = 0; j < candles; ++j) {
                const std::size_t first = j * span, end = std::min(first + span, c.count);
                const double first_open = std::round(bars.open[first] * scale);
                double h = bars.high[first], l = bars.low[first], v = 0;
                for (std::size_t i = first; i < end; ++i) {
                    h = std::max(h, bars.high[i]);
                    l = std::min(l, bars.low[i]);
                    v += bars.volume[i];
                }
                EXPECT_EQ(level_open[j], first_open) << span << " " << j;
                EXPECT_EQ((first_open + level_close[j]) / scale, bars.close[end - 1]) << span;
                EXPECT_EQ((first_open + level_high[j]) / scale, h) << span << " " << j;
                EXPECT_EQ((first_open + level_low[j]) / scale, l) << span << " " << j;
                if (c.volume_step != 0) {
                    EXPECT_EQ(level_volume[j], v);
                }
            }
        }
        EXPECT_LE(candles, 100u);
        EXPECT_TRUE(span == 1 || candles * 2 > 100);
    }
}

TEST(EncodePageBars, StoresEachColumnInTheSmallestExactForm) {
    const Bars bars = Sample(2000, 390, 4, 0.5);
    const PageBars encoded = EncodePageBars(bars, 10);
    const json layout = json::parse(encoded.layout_json);
    EXPECT_EQ(layout["close"]["type"], "i16");   // small steps from the close before
    EXPECT_EQ(layout["open"]["type"], "i16");    // small differences from the close
    EXPECT_EQ(layout["time"]["type"], "i32");    // seconds from the bar before, over nights
    EXPECT_EQ(layout["volume"]["type"], "f64");  // halves
    const json& stored = layout["levels"][5];    // 64 bars a candle, the first level stored
    ASSERT_EQ(stored["span"], 64);
    EXPECT_EQ(stored["open"]["type"], "i32");  // 4700 / 0.25 ticks
    EXPECT_EQ(stored["close"]["type"], "i16");
    EXPECT_FALSE(layout["levels"][4].contains("open"));
    // 2,000 bars: 4 x 2 + 4 + 8 bytes each at level 0, and 4 + 3 x 2 + 8 for each of the 56
    // candles of the levels stored (32, 16 and 8 of them), each column from a multiple of 8.
    EXPECT_LT(encoded.bytes.size(), 2000u * 20 + 56u * 18 + 15 * 8);
}

// Found in parts as in one pass, whichever part holds what spoils them; a sum that passes 2^53
// only once the parts are added is not exact either.
TEST(FindVolumeFacts, FindsInPartsWhatOnePassFinds) {
    constexpr std::size_t kCount = 300000;  // several parts
    const auto with = [](std::size_t at, double value) {
        std::vector<double> volumes(kCount, 7);
        volumes[at] = value;
        return volumes;
    };
    const struct {
        const char* what;
        std::vector<double> volumes;
        bool any, add_exactly;
    } cases[] = {
        {"whole volumes", with(0, 7), true, true},
        {"none", std::vector<double>(kCount, 0), false, true},
        {"all zero but the last", with(kCount - 1, 3), true, true},
        {"a fraction in a late part", with(250000, 0.5), true, false},
        {"a negative zero", with(140000, -0.0), true, false},
        {"whole, their sum past 2^53 across parts", std::vector<double>(kCount, 0x1p35), true,
         false},
        {"no volumes at all", {}, false, true},
    };
    standins::WorkerPool pool(4);
    for (const auto& c : cases) {
        for (standins::WorkerPool* on : {static_cast<standins::WorkerPool*>(nullptr), &pool}) {
            SCOPED_TRACE(std::string(c.what) + (on ? " on a pool" : " on one thread"));
            const VolumeFacts facts = FindVolumeFacts(c.volumes, on);
            EXPECT_EQ(facts.any, c.any);
            EXPECT_EQ(facts.add_exactly, c.add_exactly);
        }
    }
}

// Volumes that do not add exactly are added as each level merges the one below, pairwise, so that
// a candle's volume is the same however the levels are made.
TEST(EncodePageBars, AddsInexactVolumesPairwiseUpTheLevels) {
    Bars bars = Sample(9001, 390, 4, 0.1);
    const PageBars encoded = EncodePageBars(bars, 100);
    const json layout = json::parse(encoded.layout_json);
    std::vector<double> below = bars.volume;
    for (const json& level : layout["levels"]) {
        std::vector<double> merged((below.size() + 1) / 2);
        for (std::size_t j = 0; j < merged.size(); ++j) {
            merged[j] = below[2 * j] + (2 * j + 1 < below.size() ? below[2 * j + 1] : 0);
        }
        below = merged;
        if (!level.contains("volume")) continue;
        const auto volume = Column(encoded, level["volume"]);
        ASSERT_EQ(volume.size(), merged.size());
        for (std::size_t j = 0; j < merged.size(); ++j) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(volume[j]),
                      std::bit_cast<std::uint64_t>(merged[j]))
                << level["span"] << " " << j;
        }
    }
    // The bars' volumes are such that added in order, some candle's volume differs.
    const json& top = layout["levels"].back();
    const std::size_t span = top["span"];
    const auto volume = Column(encoded, top["volume"]);
    std::size_t differing = 0;
    for (std::size_t j = 0; j < volume.size(); ++j) {
        double in_order = 0;
        for (std::size_t i = j * span; i < std::min(bars.size(), (j + 1) * span); ++i) {
            in_order += bars.volume[i];
        }
        differing += in_order != volume[j] ? 1 : 0;
    }
    EXPECT_GT(differing, 0u);
}

// The bytes of base64 text (the standard alphabet, padded).
std::string FromBase64(std::string_view text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        group = (group << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((group >> bits) & 0xff);
        }
    }
    return out;
}

// The passes in parts on a pool's threads, the bytes cut into many pieces, give what one thread
// gives, and the deflated blocks, a line of base64 each, inflate to the bytes a block at a time.
TEST(PageBarsEncoder, GivesTheSameBytesAndTextOnAPoolsThreads) {
    // The last: volumes like noise, whose blocks are coded without back references.
    for (const double volume_step : {0.0, 0.5, -1.0}) {
        SCOPED_TRACE(volume_step);
        Bars bars = Sample(70001, 390, 4, std::max(0.0, volume_step));
        if (volume_step < 0) {
            std::uint32_t noise = 12345;
            for (double& volume : bars.volume) {
                noise = noise * 1664525u + 1013904223u;
                volume = 100 + static_cast<double>(noise >> 22);
            }
        }
        const PageBars alone = EncodePageBars(bars, 100);
        standins::WorkerPool pool(4);
        PageBarsEncoder encoder(bars, 100, &pool);
        std::string bytes, text;
        std::size_t pieces = 0;
        encoder.WriteBytes([&](std::string_view piece) {
            bytes += piece;
            ++pieces;
        });
        encoder.WriteDeflatedBlocks([&](std::string_view piece) { text += piece; });
        EXPECT_EQ(encoder.layout_json(), alone.layout_json);
        // The blocks' codings are chosen from the bytes alone: the same text on one thread.
        PageBarsEncoder on_one_thread(bars, 100);
        std::string text_on_one_thread;
        on_one_thread.WriteDeflatedBlocks(
            [&](std::string_view piece) { text_on_one_thread += piece; });
        EXPECT_TRUE(text_on_one_thread == text);
        const std::size_t block = json::parse(alone.layout_json)["block"];
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::size_t blocks = 0;
        std::string inflated;
        for (std::size_t at = 0; at < text.size(); ++blocks) {
            const std::size_t end = text.find('\n', at);
            const std::string part = InflateBlock(FromBase64(text.substr(at, end - at)));
            EXPECT_EQ(part.size(), std::min(block, alone.bytes.size() - inflated.size()));
            inflated += part;
            at = end + 1;
        }
        EXPECT_EQ(blocks, (alone.bytes.size() + block - 1) / block);
        EXPECT_TRUE(inflated == alone.bytes);
        EXPECT_GT(pieces, 4u);
        EXPECT_EQ(bytes.size(), encoder.byte_count());
        EXPECT_TRUE(bytes == alone.bytes);
        EXPECT_EQ(PriceDecimals(bars, &pool), PriceDecimals(bars));
    }
}

// Split in two, the blocks are the same: those that start among the merged candles first, every
// candle inside them; then the bars'.
TEST(PageBarsEncoder, HandsTheCandlesBlocksApartFromTheBars) {
    const Bars bars = Sample(200001, 390, 4, 0.5);  // two blocks of candles and a part
    PageBarsEncoder whole(bars, 100), split(bars, 100);
    std::string text, candles, rest;
    whole.WriteDeflatedBlocks([&](std::string_view piece) { text += piece; });
    split.WriteDeflatedBlocks([&](std::string_view piece) { candles += piece; },
                              [&](std::string_view line) { rest += line; });
    EXPECT_TRUE(candles + rest == text);

    const json layout = json::parse(split.layout_json());
    std::size_t candles_end = 0;
    for (const json& level : layout["levels"]) {
        for (const char* field : {"open", "close", "high", "low", "volume"}) {
            if (!level.contains(field)) continue;
            const json& column = level[field];
            const std::size_t width = column["type"] == "i16" ? 2 : column["type"] == "i32" ? 4 : 8;
            candles_end = std::max(
                candles_end, std::size_t{column["offset"]} + std::size_t{column["count"]} * width);
        }
    }
    const std::size_t block = layout["block"];
    ASSERT_GT(candles_end, block);  // more than one block of candles
    EXPECT_LT(candles_end, std::size_t{layout["time"]["offset"]} + 8);
    EXPECT_EQ(static_cast<std::size_t>(std::count(candles.begin(), candles.end(), '\n')),
              (candles_end + block - 1) / block);
}

}  // namespace
}  // namespace bz::chart_host
