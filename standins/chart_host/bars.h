// A chart's bars, read from CSV: "datetime,open,high,low,close[,volume]", one bar a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bz::chart_host {

// Column by column, as a chart keeps them; the date-times are what the study reads.
struct Bars {
    std::vector<double> date_times;  // days since 1899-12-30, strictly rising
    std::vector<double> open, high, low, close, volume;

    std::size_t size() const { return date_times.size(); }
    // Number of distinct days (floors of the date-times).
    std::size_t DayCount() const;
};

// Parses CSV text. An optional first line "datetime,..." is a header; empty lines are skipped.
// Bad input fails whole: returns false with `error` naming `file_name`, the line and the field.
bool ParseBarsCsv(std::string_view text, const std::string& file_name, Bars& bars,
                  std::string& error);

// Reads and parses the file at `path` (as given on the command line).
bool LoadBarsFile(const std::string& path, Bars& bars, std::string& error);

}  // namespace bz::chart_host
