// Sample data made deterministically: trading days of one-minute bars as CSV, and a zone file for
// the same days around each day's prices. The same seed gives the same bytes on every build.
#pragma once

#include <cstdint>
#include <string>

namespace bz::chart_host {

struct SampleShape {
    int first_day = 0;           // day serial of the first calendar day; weekends are skipped
    int days = 5;                // trading days
    std::int64_t max_bars = -1;  // stops early at this many bars (-1: no limit)
    int bars_per_day = 390;      // from 09:30, one a minute
    std::int64_t start_cents = 10000;
    std::uint64_t seed = 1;
    int zones_per_day = 3;
};

struct SampleData {
    std::string bars_csv;
    std::string zone_file;  // "date,top1,bottom1,...", one row per trading day that has bars
    std::int64_t bars = 0;
    int days = 0;
};

// The most bars a sample holds: about 5 GB of CSV.
inline constexpr std::int64_t kMostSampleBars = 100'000'000;

// What is wrong with a shape, in the words of make_sample_data's options; empty when nothing is:
// every trading day within 9999-12-31 (and the first from 1900-01-01), at most kMostSampleBars.
std::string SampleShapeProblem(const SampleShape& shape);

// The bars of a shape: its days' bars, or --max-bars when fewer.
std::int64_t SampleBarCount(const SampleShape& shape);

// Throws std::bad_alloc or std::length_error when the sample does not fit in memory.
SampleData MakeSampleData(const SampleShape& shape);

}  // namespace bz::chart_host
