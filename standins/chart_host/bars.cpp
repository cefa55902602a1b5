/*
 * Turns CSV text into the six columns of a Bars. LoadBarsFile reads the file into a string and
 * passes it to ParseBarsCsv, which cuts it at newlines and gives the lines that are neither blank
 * nor a header to one RowReader. The reader checks a whole row before it appends anything, so the
 * columns stay equal in length. Rows gather in a local Bars that is moved to the caller at the
 * end, so a failed parse leaves the caller's bars as they were.
 */
#include "standins/chart_host/bars.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "standins/chart_host/date_time_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

constexpr const char* kFieldNames[] = {"datetime", "open", "high", "low", "close", "volume"};

// Strips '\r' at the back only, which lets lines ending in "\r\n" parse like those ending in '\n'.
// The result points into the caller's text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The number must fill the whole text: "1.5x" stops at the x and is refused. std::from_chars also
// reads "inf" and "nan", hence the test for a finite value.
bool ParseReal(std::string_view text, double& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size() &&
           std::isfinite(value);
}

bool IsHeader(std::string_view line) {
    std::string first(Trim(line.substr(0, line.find(','))));
    for (char& c : first) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return first == "datetime";
}

class RowReader {
  public:
    RowReader(const std::string& file_name, std::string& error)
        : file_name_(file_name), error_(error) {}

    bool Read(std::string_view line, std::size_t line_number, Bars& bars) {
        line_number_ = line_number;
        std::string_view fields[6];
        std::size_t count = 0;
        while (true) {
            const std::size_t comma = line.find(',');
            // Tested before the store, as a seventh field would be written past the end of
            // `fields`.
            if (count == 6)
                return Fail("has more than 6 fields (datetime,open,high,low,close[,volume])");
            fields[count++] = Trim(line.substr(0, comma));
            // Must come before remove_prefix: npos + 1 wraps to 0, and the same text would be read
            // again as the next field.
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 1);
        }
        if (count < 5) {
            return Fail("has " + std::to_string(count) +
                        " fields, needs datetime,open,high,low,close[,volume]");
        }

        const std::optional<double> date_time = ParseDateTime(fields[0]);
        if (!date_time) {
            return FailField(0, fields[0], "is neither an ISO 8601 date-time nor a day serial");
        }
        // Equal date-times are refused too; DayCount relies on this order.
        if (!bars.date_times.empty() && *date_time <= bars.date_times.back()) {
            return FailField(0, fields[0], "is not after the bar before it");
        }
        // A row of five fields leaves the last value, the volume, at 0. Field i lands in values[i
        // - 1], as field 0 is the date-time.
        double values[5] = {0, 0, 0, 0, 0};
        for (std::size_t i = 1; i < count; ++i) {
            if (!ParseReal(fields[i], values[i - 1]))
                return FailField(i, fields[i], "is not a number");
        }
        const auto [open, high, low, close, volume] = values;
        // Comes first, so that the two checks below compare with a range that is not empty. With
        // low 99 and high 101, an open of 102 is reported as field 2.
        if (low > high) return FailField(3, fields[3], "is above the high");
        if (open < low || open > high) return FailField(1, fields[1], "is outside low..high");
        if (close < low || close > high) return FailField(4, fields[4], "is outside low..high");
        if (volume < 0) return FailField(5, fields[5], "is negative");

        bars.date_times.push_back(*date_time);
        bars.open.push_back(open);
        bars.high.push_back(high);
        bars.low.push_back(low);
        bars.close.push_back(close);
        bars.volume.push_back(volume);
        return true;
    }

    bool Fail(const std::string& what) {
        error_ = file_name_ + ":" + std::to_string(line_number_) + ": the row " + what;
        return false;
    }

  private:
    bool FailField(std::size_t field, std::string_view text, const char* what) {
        error_ = file_name_ + ":" + std::to_string(line_number_) + ": field " +
                 std::to_string(field + 1) + " (" + kFieldNames[field] + ") \"" +
                 std::string(text) + "\" " + what;
        return false;
    }

    const std::string& file_name_;
    std::string& error_;
    std::size_t line_number_ = 0;
};

}  // namespace

// Date-times 45355.25, 45355.75 and 45356.5 have the floors 45355, 45355 and 45356, which makes 2
// days; no bars make 0.
std::size_t Bars::DayCount() const {
    std::size_t days = 0;
    double previous_day = 0;
    for (std::size_t i = 0; i < date_times.size(); ++i) {
        const double day = std::floor(date_times[i]);
        if (i == 0 || day != previous_day) ++days;  // rising date-times: a new floor is a new day
        previous_day = day;
    }
    return days;
}

bool ParseBarsCsv(std::string_view text, const std::string& file_name, Bars& bars,
                  std::string& error) {
    Bars parsed;
    RowReader reader(file_name, error);
    std::size_t line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before any line is skipped, so that errors give the line's place in the file.
        ++line_number;
        if (Trim(line).empty()) continue;
        // Only the very first line may be a header; one further down goes to the reader, which
        // refuses it as a date-time.
        if (parsed.size() == 0 && line_number == 1 && IsHeader(line)) continue;
        if (!reader.Read(line, line_number, parsed)) return false;
    }
    if (parsed.size() == 0) {
        error = file_name + ": holds no bars";
        return false;
    }
    bars = std::move(parsed);
    return true;
}

bool LoadBarsFile(const std::string& path, Bars& bars, std::string& error) {
    std::ifstream file(standins::SystemPath(path), std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened (" + standins::ErrnoText(errno) + ")";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return ParseBarsCsv(text.view(), path, bars, error);
}

}  // namespace bz::chart_host
