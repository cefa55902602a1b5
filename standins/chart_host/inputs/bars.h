// A chart's bars, read from CSV: "datetime,open,high,low,close[,volume]", one bar a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/chart_host/inputs/arriving_bars.h"
#include "standins/common/chart_limits.h"

namespace bz::chart_host {

// The date-times a bar may have (the years 1900 to 9999) and the largest price, either way, that
// a chart draws; zone files are held to the same.
inline constexpr double kFirstBarDateTime = standins::kFirstChartDay;
inline constexpr double kEndBarDateTime = standins::kEndChartDay;
inline constexpr double kLargestBarPrice = standins::kLargestChartPrice;

// The longest line a bars file may have, without its line end (4 MiB): far more than any bar
// needs, and a file of no line ends at all (a device, a binary) is refused before it fills the
// memory.
inline constexpr std::size_t kMaxBarsLineBytes = std::size_t{4} << 20;

// Column by column, as a chart keeps them; the date-times are what the study reads.
struct Bars {
    std::vector<double> date_times;  // days since 1899-12-30, strictly rising
    std::vector<double> open, high, low, close, volume;

    // The days counted as the bars were read, by ParseBarsCsv and LoadBarsFile, which spares a
    // pass over a large chart's date-times; bars made otherwise have none, and are counted.
    std::optional<std::size_t> days_read;

    std::size_t size() const { return date_times.size(); }
    // Number of distinct days (floors of the date-times).
    std::size_t DayCount() const;
};

// Parses CSV text. An optional first line "datetime,..." is a header; empty lines are skipped; a
// UTF-8 byte order mark at the start is no part of the first line; no line is longer than
// kMaxBarsLineBytes.
// Date-times must lie in the years 1900 to 9999 and rise; prices within kLargestBarPrice either
// way, open and close within low..high, volume not negative.
// Bad input fails whole: returns false with `error` naming `file_name`, the line and the field.
bool ParseBarsCsv(std::string_view text, const std::string& file_name, Bars& bars,
                  std::string& error);

// Reads and parses the file at `path` (as given on the command line), in one pass over blocks
// of it, never holding the whole file; the same bars and errors as ParseBarsCsv.
bool LoadBarsFile(const std::string& path, Bars& bars, std::string& error);

// How LoadBarsFile reads a file: in blocks of `block_bytes` (a longer line makes its block
// larger), with `threads` threads in all reading one block's lines while the next is read (one
// thread does each in turn). Zeros: what suits the file and the machine. With `arriving`, the
// rows of each block are handed on to it once read, and then their end or the failure.
struct BlockReading {
    std::size_t block_bytes = 0;
    int threads = 0;
    ArrivingBars* arriving = nullptr;
};
bool LoadBarsFile(const std::string& path, const BlockReading& reading, Bars& bars,
                  std::string& error);

// The bars to make room for, beforehand, when a file of `file_size` bytes begins with
// `first_lines`: about its size over their bytes a line, never more than its lines can hold nor
// than a column of a size_t's count of values can take.
std::size_t RowsForFile(std::string_view first_lines, std::uintmax_t file_size);

}  // namespace bz::chart_host
