#include "standins/chart_host/page_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace bz::chart_host {
namespace {

constexpr double kInt32Limit = 2147483647.0;

double Scale(int decimals) { return std::pow(10.0, decimals); }

bool FitsInt32(double value) { return std::abs(value) <= kInt32Limit; }

class ColumnWriter {
  public:
    // Appends `values` in the smallest exact form and returns the column's description.
    std::string Add(const std::vector<double>& values) {
        bool integral = true;
        double largest = 0;
        for (double v : values) {
            integral = integral && std::isfinite(v) && v == std::floor(v);
            largest = std::max(largest, std::abs(v));
        }
        const char* type = !integral || !FitsInt32(largest) ? "f64"
                           : largest <= 32767               ? "i16"
                                                            : "i32";
        while (bytes_.size() % 8 != 0) bytes_ += '\0';
        const std::size_t offset = bytes_.size();
        for (double v : values) {
            if (type[0] == 'f') {
                std::uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                Put(bits, 8);
            } else {
                Put(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)),
                    type[1] == '1' ? 2 : 4);
            }
        }
        return std::string("{\"type\": \"") + type + "\", \"offset\": " + std::to_string(offset) +
               ", \"count\": " + std::to_string(values.size()) + "}";
    }
    std::string Take() { return std::move(bytes_); }

  private:
    void Put(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
    std::string bytes_;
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
        if (!FitsInt32(largest * scale)) break;
        fitting = decimals;
        bool exact = true;
        for (const auto* prices : {&bars.open, &bars.high, &bars.low, &bars.close}) {
            for (double p : *prices) {
                if (std::round(p * scale) / scale != p) {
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

PageBars EncodePageBars(const Bars& bars, std::size_t top_level_candles) {
    const std::size_t n = bars.size();
    const int decimals = PriceDecimals(bars);
    const double scale = Scale(decimals);
    const auto ticks = [&](double price) { return std::round(price * scale); };
    const double day0 = n == 0 ? 0 : std::floor(bars.date_times[0]);
    const bool has_volume =
        std::any_of(bars.volume.begin(), bars.volume.end(), [](double v) { return v != 0; });

    ColumnWriter writer;
    std::vector<double> time(n), close(n), open(n), high(n), low(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Whole seconds, kept inside the bar's own day however the fraction rounds.
        const double day_start = (std::floor(bars.date_times[i]) - day0) * 86400;
        time[i] = std::clamp(std::round((bars.date_times[i] - day0) * 86400), day_start,
                             day_start + 86399);
        close[i] = ticks(bars.close[i]);
        open[i] = ticks(bars.open[i]) - close[i];
        high[i] = ticks(bars.high[i]) - close[i];
        low[i] = ticks(bars.low[i]) - close[i];
    }
    std::string json = "{\"count\": " + std::to_string(n) +
                       ", \"priceDecimals\": " + std::to_string(decimals) +
                       ", \"day0\": " + std::to_string(static_cast<std::int64_t>(day0)) +
                       ",\n \"time\": " + writer.Add(time) + ", \"close\": " + writer.Add(close) +
                       ", \"open\": " + writer.Add(open) + ", \"high\": " + writer.Add(high) +
                       ", \"low\": " + writer.Add(low);
    if (has_volume) json += ", \"volume\": " + writer.Add(bars.volume);

    // Each level from the one below: highs, lows and volumes in absolute terms while merging.
    std::vector<double> level_high(bars.high.begin(), bars.high.end());
    std::vector<double> level_low(bars.low.begin(), bars.low.end());
    std::vector<double> level_volume(bars.volume.begin(), bars.volume.end());
    json += ",\n \"levels\": [";
    std::size_t span = 1;
    for (std::size_t count = n; count > top_level_candles;) {
        count = (count + 1) / 2;
        span *= 2;
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t a = 2 * j, b = std::min(2 * j + 1, level_high.size() - 1);
            level_high[j] = std::max(level_high[a], level_high[b]);
            level_low[j] = std::min(level_low[a], level_low[b]);
            level_volume[j] = level_volume[a] + (b == a ? 0 : level_volume[b]);
        }
        level_high.resize(count);
        level_low.resize(count);
        level_volume.resize(count);
        std::vector<double> high_delta(count), low_delta(count);
        for (std::size_t j = 0; j < count; ++j) {
            const double first_open = ticks(bars.open[j * span]);
            high_delta[j] = ticks(level_high[j]) - first_open;
            low_delta[j] = ticks(level_low[j]) - first_open;
        }
        json += std::string(span == 2 ? "" : ",") + "\n  {\"span\": " + std::to_string(span) +
                ", \"high\": " + writer.Add(high_delta) + ", \"low\": " + writer.Add(low_delta);
        if (has_volume) json += ", \"volume\": " + writer.Add(level_volume);
        json += "}";
    }
    json += "]}";
    return {std::move(json), writer.Take()};
}

}  // namespace bz::chart_host
