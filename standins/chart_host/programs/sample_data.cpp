/*
 * Makes a seeded random walk of prices and writes it as two CSV texts, the bars and the zones
 * drawn over each day's range. Prices stay in whole cents throughout, so no floating-point
 * rounding can change the output. SampleBarCount is the one source of the bar count for both the
 * check and the generator. SampleShapeProblem has to be asked before MakeSampleData, which takes
 * the calendar and the upper limit on bars as already checked.
 */
#include "standins/chart_host/programs/sample_data.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "standins/chart_host/inputs/date_time_text.h"
#include "standins/common/chart_limits.h"
#include "standins/common/day_serial.h"

namespace bz::chart_host {
namespace {

// splitmix64: a small generator whose sequence is fixed by its seed.
struct Random {
    // The whole state of the generator: Next adds a constant to it and mixes a copy, so a seed of
    // 0 works as well as another.
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // -range..range
    std::int64_t Step(std::int64_t range) {
        // For a range of 12 the remainder of 25 is 0 to 24, and taking off 12 gives -12 to 12.
        return static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(2 * range + 1)) -
               range;
    }
};

void AppendCents(std::string& out, std::int64_t cents) {
    char text[32];
    // Needs cents of 0 or more, as a negative remainder would put a sign after the point. 10005
    // gives "100.05".
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    out += text;
}

bool IsWeekend(int serial) {
    const std::chrono::weekday weekday{standins::kSerialEpoch + std::chrono::days{serial}};
    return weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
}

}  // namespace

std::int64_t SampleBarCount(const SampleShape& shape) {
    // Widened before the multiplication, since the largest --days times 1440 bars does not fit an
    // int.
    const std::int64_t bars = std::int64_t{shape.days} * shape.bars_per_day;
    return shape.max_bars >= 0 ? std::min(bars, shape.max_bars) : bars;
}

std::string SampleShapeProblem(const SampleShape& shape) {
    // kEndChartDay is one past the last day, hence the 1 taken off.
    const auto last_day = static_cast<int>(standins::kEndChartDay) - 1;
    if (!standins::InChartCalendar(shape.first_day)) {
        return "--start: " + standins::FlooredDayText(shape.first_day) +
               " is outside the years 1900 to 9999";
    }
    // The days the sample takes: its trading days, up to the one of its last bar.
    const std::int64_t days = std::min<std::int64_t>(
        shape.days, (SampleBarCount(shape) + shape.bars_per_day - 1) / shape.bars_per_day);
    // `days` was rounded up: 400 bars at 390 a day need (400 + 389) / 390 = 2 days. A very large
    // --days with a small --max-bars can thus still pass.
    std::int64_t trading_days = 0;
    for (int serial = shape.first_day; serial <= last_day && trading_days < days; ++serial) {
        if (!IsWeekend(serial)) ++trading_days;
    }
    if (trading_days < days) {
        return std::to_string(days) + " trading days from " +
               standins::FlooredDayText(shape.first_day) + " run past 9999-12-31 (there are " +
               std::to_string(trading_days) + "): give fewer --days or an earlier --start";
    }
    if (SampleBarCount(shape) > kMostSampleBars) {
        return std::to_string(SampleBarCount(shape)) + " bars are more than a sample holds (" +
               std::to_string(kMostSampleBars) + "): give fewer --days or --bars-per-day, or " +
               "--max-bars";
    }
    return "";
}

SampleData MakeSampleData(const SampleShape& shape) {
    SampleData data;
    Random random{shape.seed};
    // The walk starts at 5.00 or higher, whatever start_cents says.
    std::int64_t price = std::max<std::int64_t>(shape.start_cents, 500);
    data.bars_csv = "datetime,open,high,low,close,volume\n";
    data.zone_file = "date";
    for (int z = 1; z <= shape.zones_per_day; ++z) {
        data.zone_file += ",top" + std::to_string(z) + ",bottom" + std::to_string(z);
    }
    data.zone_file += "\n";
    // A negative count is raised to 0 first, as the cast would turn it into a huge one.
    const auto bars = static_cast<std::uint64_t>(std::max<std::int64_t>(SampleBarCount(shape), 0));
    // Dividing the limit instead of multiplying the count cannot overflow, and it also keeps the
    // product in the reserve below in range. A typical row, with prices near 100.00, takes about
    // 48 bytes.
    if (bars > data.bars_csv.max_size() / 64) throw std::length_error("too many bars to hold");
    data.bars_csv.reserve(static_cast<std::size_t>(bars) * 48);

    for (int serial = shape.first_day; data.days < shape.days; ++serial) {
        if (IsWeekend(serial)) continue;
        // Tested before the day's row is begun, so that a day without bars gets no zone row.
        if (shape.max_bars >= 0 && data.bars >= shape.max_bars) break;
        const std::string day = standins::FlooredDayText(serial);
        std::int64_t day_low = price, day_high = price;
        for (int m = 0; m < shape.bars_per_day; ++m) {
            if (shape.max_bars >= 0 && data.bars >= shape.max_bars) break;
            const std::int64_t open = price;
            // The draws for a bar come in a fixed order: close, high, low, volume. Adding,
            // dropping or moving one changes the rest of the sample for the same seed. The floor
            // of 100 keeps a long fall from reaching prices that AppendCents cannot write.
            const std::int64_t close = std::max<std::int64_t>(100, open + random.Step(12));
            const std::int64_t high =
                std::max(open, close) + static_cast<std::int64_t>(random.Next() % 6);
            const std::int64_t low = std::max<std::int64_t>(
                1, std::min(open, close) - static_cast<std::int64_t>(random.Next() % 6));
            // 570 is 09:30 in minutes, so m = 389, the last bar of a default day, gives 959, or
            // 15:59.
            const int minute = 570 + m;
            char time[16];
            std::snprintf(time, sizeof time, "T%02d:%02d,", minute / 60 % 24, minute % 60);
            data.bars_csv += day;
            data.bars_csv += time;
            AppendCents(data.bars_csv, open);
            data.bars_csv += ',';
            AppendCents(data.bars_csv, high);
            data.bars_csv += ',';
            AppendCents(data.bars_csv, low);
            data.bars_csv += ',';
            AppendCents(data.bars_csv, close);
            data.bars_csv += ',' + std::to_string(100 + random.Next() % 900) + "\n";
            day_low = std::min(day_low, low);
            day_high = std::max(day_high, high);
            // The next bar opens at this close, also across a night or a weekend, so the walk has
            // no gaps.
            price = close;
            ++data.bars;
        }
        // Bands spread over the day's range, each a fifth of its share.
        data.zone_file += day;
        const std::int64_t share =
            std::max<std::int64_t>(5, (day_high - day_low) / std::max(1, shape.zones_per_day));
        for (int z = 0; z < shape.zones_per_day; ++z) {
            // With a range of 300 cents and 3 zones the share is 100, so the first band runs from
            // 40 to 61 above the day's low and the second from 140 to 161. The 1 added to the top
            // and the least share of 5 keep a band from being empty on a flat day.
            const std::int64_t bottom = day_low + z * share + share * 2 / 5;
            data.zone_file += ',';
            AppendCents(data.zone_file, bottom + share / 5 + 1);
            data.zone_file += ',';
            AppendCents(data.zone_file, bottom);
        }
        data.zone_file += "\n";
        ++data.days;
    }
    return data;
}

}  // namespace bz::chart_host
