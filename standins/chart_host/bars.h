// A chart's bars, read from CSV: "datetime,open,high,low,close[,volume]", one bar a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bz::chart_host {

// The date-times a bar may have: the years 1900 to 9999, as day serials from 1900-01-01 (2) up
// to 10000-01-01 (2958466), not included.
inline constexpr double kFirstBarDateTime = 2;
inline constexpr double kEndBarDateTime = 2958466;
// The largest price, either way, that a chart draws: well inside what its scale can reckon with.
inline constexpr double kLargestBarPrice = 1e15;

// Column by column, as a chart keeps them; the date-times are what the study reads.
struct Bars {
    std::vector<double> date_times;  // days since 1899-12-30, strictly rising
    std::vector<double> open, high, low, close, volume;

    std::size_t size() const { return date_times.size(); }
    // Number of distinct days (floors of the date-times).
    std::size_t DayCount() const;
};

// Parses CSV text. An optional first line "datetime,..." is a header; empty lines are skipped.
// Date-times must lie in the years 1900 to 9999 and rise; prices within kLargestBarPrice either
// way, open and close within low..high, volume not negative.
// Bad input fails whole: returns false with `error` naming `file_name`, the line and the field.
bool ParseBarsCsv(std::string_view text, const std::string& file_name, Bars& bars,
                  std::string& error);

// Reads and parses the file at `path` (as given on the command line), in one pass over blocks
// of it, never holding the whole file; the same bars and errors as ParseBarsCsv.
bool LoadBarsFile(const std::string& path, Bars& bars, std::string& error);

// How LoadBarsFile reads a file: in blocks of `block_bytes` (a longer line makes its block
// larger), with `threads` threads in all reading one block's lines while the next is read, or
// one reading a block, then the next. Zeros: what suits the file.
struct BlockReading {
    std::size_t block_bytes = 0;
    int threads = 0;
};
bool LoadBarsFile(const std::string& path, const BlockReading& reading, Bars& bars,
                  std::string& error);

// The bars to make room for, beforehand, when a file of `file_size` bytes begins with
// `first_lines`: about its size over their bytes a line, never more than its lines can hold nor
// than a column of a size_t's count of values can take.
std::size_t RowsForFile(std::string_view first_lines, std::uintmax_t file_size);

}  // namespace bz::chart_host
