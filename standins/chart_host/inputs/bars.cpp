#include "standins/chart_host/inputs/bars.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "standins/chart_host/inputs/date_time_text.h"
#include "standins/chart_host/inputs/line_blocks.h"
#include "standins/common/day_serial.h"
#include "standins/common/huge_pages.h"
#include "standins/common/number_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/common/text_lines.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

constexpr const char* kFieldNames[] = {"datetime", "open", "high", "low", "close", "volume"};

// Bytes read from the file at a time: the file is never held whole. A large file is read in two
// larger blocks in turn, whose lines are read on up to four threads while the other is filled;
// blocks of 2 MB measured quickest (they stay in the cache between the read and the rows' read).
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kParallelBlockBytes = std::size_t{2} << 20;
constexpr std::uintmax_t kParallelFileBytes = std::uintmax_t{8} << 20;
constexpr int kMaxThreads = 4;

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

bool IsHeader(std::string_view line) {
    const std::string_view first = standins::TrimBlanks(line.substr(0, line.find(',')));
    if (first.size() != 8) return false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const char c = first[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != "datetime"[i]) return false;
    }
    return true;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The day of an ISO date, remembered, as consecutive bars share it.
struct DateCache {
    char text[10] = {};
    std::optional<int> day;

    std::optional<int> Day(const char* p) {
        if (std::memcmp(p, text, sizeof text) != 0 || !day) {
            day = standins::ParseIsoDate(std::string_view(p, sizeof text));
            std::memcpy(text, p, sizeof text);
        }
        return day;
    }
};

struct PlainRow {
    double date_time;
    double values[5];  // open, high, low, close, volume
};

// A plain row (an ISO date-time or a day serial, plain decimals, no blanks) at `p` of the whole
// lines that run to `end`: where the next line starts, or null when the line is not one.
[[gnu::always_inline]] inline const char* ScanPlainRow(const char* p, const char* end,
                                                       DateCache& dates, PlainRow& row) {
    // The date-time's fixed positions are all inside the text; should they run past the line's
    // end into the next, its '\n' is in a place no date-time has.
    if (end - p < 24) return nullptr;
    double& date_time = row.date_time;
    const char* q = nullptr;
    if (p[4] == '-') {
        if (p[7] != '-' || (p[10] != 'T' && p[10] != ' ') || p[13] != ':') return nullptr;
        const std::optional<int> day = dates.Day(p);
        if (!day || !IsDigit(p[11]) || !IsDigit(p[12]) || !IsDigit(p[14]) || !IsDigit(p[15])) {
            return nullptr;
        }
        const int hours = (p[11] - '0') * 10 + (p[12] - '0');
        const int minutes = (p[14] - '0') * 10 + (p[15] - '0');
        int seconds = 0;
        std::int64_t fraction = 0, scale = 1;
        q = p + 16;
        if (*q == ':') {
            if (end - q < 3 || !IsDigit(q[1]) || !IsDigit(q[2])) return nullptr;
            seconds = (q[1] - '0') * 10 + (q[2] - '0');
            q += 3;
            if (q != end && *q == '.') {
                const char* const digits = ++q;
                while (q != end && IsDigit(*q) && q - digits < 9) {
                    fraction = fraction * 10 + (*q++ - '0');
                    scale *= 10;
                }
                if (q == digits) return nullptr;
            }
        }
        if (hours > 23 || minutes > 59 || seconds > 59) return nullptr;
        date_time = DateTimeOfDay(
            *day, (std::int64_t{hours} * 3600 + minutes * 60 + seconds) * scale + fraction, scale);
    } else {
        q = standins::ReadSimpleDecimal(p, end, date_time);
        if (q == nullptr) return nullptr;
    }
    double(&values)[5] = row.values;
    values[4] = 0;
    for (int i = 0; i < 4; ++i) {
        if (q == end || *q != ',') return nullptr;
        q = standins::ReadSimpleDecimal(q + 1, end, values[i]);
        if (q == nullptr) return nullptr;
    }
    if (q != end && *q == ',') {
        q = standins::ReadSimpleDecimal(q + 1, end, values[4]);
        if (q == nullptr) return nullptr;
    }
    // The line's end: "\n", "\r\n", or a last line's end of text, with or without '\r'.
    if (q != end && *q == '\r') ++q;
    if (q != end) {
        if (*q != '\n') return nullptr;
        ++q;
    }
    return q;
}

// Whether a bar passes every check of the road by fields, after a bar at `previous`.
bool Acceptable(const PlainRow& row, double previous) {
    const double(&v)[5] = row.values;
    if (!(row.date_time >= kFirstBarDateTime && row.date_time < kEndBarDateTime)) return false;
    if (!(row.date_time > previous)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(v[i]) <= kLargestBarPrice)) return false;
    }
    return v[2] <= v[1] && v[0] >= v[2] && v[0] <= v[1] && v[3] >= v[2] && v[3] <= v[1] &&
           v[4] >= 0;
}

bool LineTooLong(const std::string& file_name, std::int64_t line_number, std::string& error) {
    error = file_name + ":" + std::to_string(line_number) + ": the line is longer than 4 MiB (" +
            std::to_string(kMaxBarsLineBytes) + " bytes)";
    return false;
}

// Reads rows one line at a time into `bars`. A row as make_sample_data and most tools write it
// (an ISO date-time or a day serial, plain decimals, no blanks) takes a fast road that reads it
// in place; any other line, and every line with a mistake, takes the road that reads a row by its
// trimmed fields and says what is wrong, so both give the same bars and the same errors.
class BarsReader {
  public:
    BarsReader(const std::string& file_name, std::string& error, Bars& bars)
        : file_name_(file_name), error_(error), bars_(bars) {}

    // Whole lines of the file, numbered on from `first_number`; the last may lack its '\n'.
    // Returns false at the first mistake. A plain row is read in place, up to its line end; any
    // other line is found and read as a line.
    bool Lines(std::string_view text, std::int64_t first_number) {
        if (first_number == 1) text = standins::WithoutByteOrderMark(text);
        const char* p = text.data();
        const char* const end = p + text.size();
        std::int64_t number = first_number;
        for (; p != end; ++number) {
            if (const char* next = ReadPlainRow(p, end)) {
                p = next;
                continue;
            }
            standins::LineReader lines(std::string_view(p, static_cast<std::size_t>(end - p)),
                                       number);
            std::string_view line;
            lines.Next(line);
            if (!Line(line, number)) return false;
            p = lines.rest();
        }
        lines_ = number - first_number;
        return true;
    }

    // How many lines the last call of Lines read.
    std::int64_t lines() const { return lines_; }

    // Room for `rows` bars.
    void Reserve(std::size_t rows) {
        for (auto* column : {&bars_.date_times, &bars_.open, &bars_.high, &bars_.low, &bars_.close,
                             &bars_.volume}) {
            column->reserve(rows);
        }
    }

  private:
    void Append(double date_time, const double (&values)[5]) {
        bars_.date_times.push_back(date_time);
        bars_.open.push_back(values[0]);
        bars_.high.push_back(values[1]);
        bars_.low.push_back(values[2]);
        bars_.close.push_back(values[3]);
        bars_.volume.push_back(values[4]);
    }

    // One line, without its line end.
    bool Line(std::string_view line, std::int64_t line_number) {
        if (line.size() > kMaxBarsLineBytes) return LineTooLong(file_name_, line_number, error_);
        if (line.empty() || standins::IsBlank(line.front()) || standins::IsBlank(line.back())) {
            if (standins::TrimBlanks(line).empty()) return true;
        }
        if (line_number == 1 && bars_.size() == 0 && IsHeader(line)) return true;
        line_number_ = line_number;
        return ReadRow(line);
    }

    // The fast road, for the line at `p` of the whole lines that run to `end`: where the next line
    // starts when the line was a plain row and is now a bar; null leaves the line to Line,
    // whatever the reason.
    const char* ReadPlainRow(const char* p, const char* end) {
        PlainRow row;
        const char* next = ScanPlainRow(p, end, dates_, row);
        const double previous = bars_.date_times.empty() ? -kInfinity : bars_.date_times.back();
        if (next == nullptr || !Acceptable(row, previous)) return nullptr;
        Append(row.date_time, row.values);
        return next;
    }

    // The road for every row: by its trimmed fields, each checked, with what is wrong.
    bool ReadRow(std::string_view line) {
        std::string_view fields[6];
        std::size_t count = 0;
        while (true) {
            const std::size_t comma = line.find(',');
            if (count == 6)
                return Fail("has more than 6 fields (datetime,open,high,low,close[,volume])");
            fields[count++] = standins::TrimBlanks(line.substr(0, comma));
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
        if (!(*date_time >= kFirstBarDateTime && *date_time < kEndBarDateTime)) {
            return FailField(0, fields[0],
                             "is outside the years 1900 to 9999 (day serials 2 to 2958465.99...)");
        }
        if (!bars_.date_times.empty() && *date_time <= bars_.date_times.back()) {
            return FailField(0, fields[0], "is not after the bar before it");
        }
        double values[5] = {0, 0, 0, 0, 0};
        for (std::size_t i = 1; i < count; ++i) {
            if (standins::ParseReal(fields[i], values[i - 1]) != standins::NumberProblem::kNone) {
                return FailField(i, fields[i], "is not a number");
            }
            if (i < 5 && !(std::fabs(values[i - 1]) <= kLargestBarPrice)) {
                return FailField(i, fields[i],
                                 "is beyond the prices a chart draws (-1e15 to 1e15)");
            }
        }
        const auto [open, high, low, close, volume] = values;
        if (low > high) return FailField(3, fields[3], "is above the high");
        if (open < low || open > high) return FailField(1, fields[1], "is outside low..high");
        if (close < low || close > high) return FailField(4, fields[4], "is outside low..high");
        if (volume < 0) return FailField(5, fields[5], "is negative");
        Append(*date_time, values);
        return true;
    }

    bool Fail(const std::string& what) {
        error_ = file_name_ + ":" + std::to_string(line_number_) + ": the row " + what;
        return false;
    }

    bool FailField(std::size_t field, std::string_view text, const char* what) {
        error_ = file_name_ + ":" + std::to_string(line_number_) + ": field " +
                 std::to_string(field + 1) + " (" + kFieldNames[field] + ") \"" +
                 std::string(text) + "\" " + what;
        return false;
    }

    const std::string& file_name_;
    std::string& error_;
    Bars& bars_;
    std::int64_t line_number_ = 0;
    std::int64_t lines_ = 0;
    DateCache dates_;
};

bool HoldsNoBars(const Bars& bars, const std::string& file_name, std::string& error) {
    if (bars.size() != 0) return false;
    error = file_name + ": holds no bars";
    return true;
}

bool CannotRead(const std::string& path, int failure, std::string& error) {
    error = path + ": cannot be read (" + standins::ErrnoText(failure) + ")";
    return false;
}

// The columns of `bars`, in the order of a row's fields.
std::array<std::vector<double>*, 6> Columns(Bars& bars) {
    return {&bars.date_times, &bars.open, &bars.high, &bars.low, &bars.close, &bars.volume};
}

void ResizeColumns(Bars& bars, std::size_t rows) {
    for (std::vector<double>* column : Columns(bars)) column->resize(rows);
}

}  // namespace

std::size_t RowsForFile(std::string_view first_lines, std::uintmax_t file_size) {
    // "2,1,1,1,1\n": no line that holds a bar is shorter, however short the first lines are
    // (empty lines are skipped).
    constexpr double kShortestBarLine = 10;
    const std::size_t lines = CountNewlines(first_lines);
    const double per_line = std::max(
        kShortestBarLine, static_cast<double>(first_lines.size()) / static_cast<double>(lines + 1));
    const double rows = static_cast<double>(file_size) / per_line * 1.02 + 16;
    // Reckoned in reals, as a file of more than 4 GB has more bytes than a 32-bit size_t counts.
    const std::size_t most = std::vector<double>().max_size();
    return rows < static_cast<double>(most) ? static_cast<std::size_t>(rows) : most;
}

namespace {

// Room in the columns for the bars of a file of `file_size` bytes, reckoned from its first
// block's lines, with a little to spare; a file of longer lines further on still reads, its
// columns growing as they must.
void ReserveForFile(std::string_view first_lines, std::uintmax_t file_size, Bars& bars) {
    const std::size_t rows = RowsForFile(first_lines, file_size);
    try {
        for (std::vector<double>* column : Columns(bars)) {
            column->reserve(rows);
            standins::AdviseHugePages(column->data(), column->capacity() * sizeof(double));
        }
    } catch (const std::bad_alloc&) {
        // Room the system does not give beforehand: the columns grow as the bars come.
    }
}

// Reads the plain rows of the whole lines [from, to) into the rows from `first_row` on of the
// columns at `columns`. False when some line is not a plain row or some bar fails a check; the
// first bar is not checked against the bar before it, which the caller does.
bool ReadPlainPart(const char* from, const char* to, double* const (&columns)[6],
                   std::size_t first_row) {
    DateCache dates;
    PlainRow row;
    double previous = -kInfinity;
    std::size_t r = first_row;
    for (const char* p = from; p != to; ++r) {
        const char* next = ScanPlainRow(p, to, dates, row);
        if (next == nullptr || !Acceptable(row, previous)) return false;
        columns[0][r] = row.date_time;
        for (int k = 0; k < 5; ++k) columns[k + 1][r] = row.values[k];
        previous = row.date_time;
        p = next;
    }
    return true;
}

// A small file, or a large one without threads: a block at a time, its lines read with Lines.
bool LoadBlocks(std::FILE* file, const std::string& path, std::size_t block_bytes,
                std::optional<std::uintmax_t> file_size, Bars& parsed, std::string& error) {
    BarsReader reader(path, error, parsed);
    LineBlock block(block_bytes, kMaxBarsLineBytes);
    std::int64_t lines_read = 0;
    int failure = 0;
    while (true) {
        if (!block.Fill(file, block.cut(), failure)) {
            return failure == 0 ? LineTooLong(path, lines_read + 1, error)
                                : CannotRead(path, failure, error);
        }
        if (lines_read == 0 && file_size && !block.lines().empty()) {
            ReserveForFile(block.lines(), *file_size, parsed);
        }
        if (!reader.Lines(block.lines(), lines_read + 1)) return false;
        lines_read += reader.lines();
        if (block.last()) return true;
    }
}

// A large file on the pool's threads: while they read the rows of one block straight into their
// places in the columns, part by part, one of them reads the next block into the other buffer and
// others grow the columns for it. A block with a line that is not a plain row, or a bar that fails
// a check, is read again with Lines, which reads irregular text and says what is wrong; its mistake
// is reported before any failure to read the block after it.
class OverlappedLoad {
  public:
    OverlappedLoad(std::FILE* file, const std::string& path, std::size_t block_bytes, int threads,
                   Bars& parsed, std::string& error)
        : file_(file),
          path_(path),
          parsed_(parsed),
          error_(error),
          reader_(path, error, parsed),
          pool_(threads),
          part_count_(static_cast<std::size_t>(pool_.threads()) * kPartsPerThread),
          blocks_{LineBlock(block_bytes, kMaxBarsLineBytes),
                  LineBlock(block_bytes, kMaxBarsLineBytes)} {}

    bool Load(std::optional<std::uintmax_t> file_size) {
        int failure = 0;
        if (!blocks_[0].Fill(file_, {}, failure)) return Unread(1, failure);
        std::string_view text = blocks_[0].lines();
        if (file_size && !text.empty()) ReserveForFile(text, *file_size, parsed_);
        // The first line alone, on this thread: a header, or the first bar.
        const std::size_t first_end = text.find('\n');
        const std::string_view first =
            text.substr(0, first_end == std::string_view::npos ? text.size() : first_end + 1);
        if (!reader_.Lines(first, 1)) return false;
        std::int64_t lines_read = 1;
        text.remove_prefix(first.size());
        parts_[0].Cut(text, part_count_);
        ResizeColumns(parsed_, parsed_.size() + parts_[0].lines());

        std::uintmax_t through = blocks_[0].lines().size();  // the file's bytes up to `text`'s end

        // Each round: the columns are sized for the rows of block `now`, which follow `before`.
        for (std::size_t now = 0;; now ^= 1) {
            const LineParts& parts = parts_[now];
            const std::size_t before = parsed_.size() - parts.lines();
            const bool more = !blocks_[now].last();
            // The next block's rows foreseen from this one's, for as much of the file as is left.
            std::size_t foreseen = 0;
            if (more && file_size && !text.empty()) {
                const std::uintmax_t left = *file_size > through ? *file_size - through : 0;
                foreseen = static_cast<std::size_t>(
                    parts.lines() * std::min<std::uintmax_t>(left, text.size()) / text.size());
            }
            const bool plain =
                ReadWhileReadingNext(now, before, more, before + parts.lines() + foreseen);
            if (plain) {
                lines_read += static_cast<std::int64_t>(parts.lines());
            } else {
                ResizeColumns(parsed_, before);
                if (!reader_.Lines(text, lines_read + 1)) return false;
                lines_read += reader_.lines();
            }
            if (!more) return true;
            if (next_failed_) return Unread(lines_read + 1, next_failure_);
            text = blocks_[now ^ 1].lines();
            through += text.size();
            const std::size_t end = plain ? before + parts.lines() : parsed_.size();
            ResizeColumns(parsed_, end + parts_[now ^ 1].lines());
        }
    }

  private:
    // A block that did not fill, at line `line_number`.
    bool Unread(std::int64_t line_number, int failure) {
        return failure == 0 ? LineTooLong(path_, line_number, error_)
                            : CannotRead(path_, failure, error_);
    }

    // The parts a block is read in, for each thread: more than one, so that the thread that
    // reads the next block takes fewer.
    static constexpr std::size_t kPartsPerThread = 3;

    // Reads the rows of block `now` into the columns from row `before` on, and meanwhile, when
    // there is `more`, the next block into the other buffer and cuts it into parts, and grows the
    // columns to `ahead` rows, each on a thread of its own, where that moves none of their rows
    // (their first touch of fresh memory, one thread alone, would take longer than the rest); the
    // caller then sizes them exactly. False when some line is not a plain row or some bar fails a
    // check: the block's rows are then in no known state.
    bool ReadWhileReadingNext(std::size_t now, std::size_t before, bool more, std::size_t ahead) {
        const LineBlock& block = blocks_[now];
        const LineParts& parts = parts_[now];
        LineBlock& next = blocks_[now ^ 1];
        LineParts& next_parts = parts_[now ^ 1];
        const std::array<std::vector<double>*, 6> columns = Columns(parsed_);
        double* rows[6];
        for (std::size_t k = 0; k < 6; ++k) rows[k] = columns[k]->data();
        part_ok_.assign(parts.parts(), 1);
        next_failed_ = false;
        constexpr std::size_t kFirstPart = 1 + columns.size();
        pool_.Run(kFirstPart + parts.parts(), [&](std::size_t task) {
            if (task == 0) {
                if (!more) return;
                if (!next.Fill(file_, block.cut(), next_failure_)) {
                    next_failed_ = true;
                    return;
                }
                next_parts.Cut(next.lines(), part_count_);
                return;
            }
            if (task < kFirstPart) {
                // Rows added past this block's: its own stay where the other tasks write them.
                std::vector<double>& column = *columns[task - 1];
                if (more && ahead > column.size() && ahead <= column.capacity())
                    column.resize(ahead);
                return;
            }
            const std::size_t c = task - kFirstPart;
            part_ok_[c] = ReadPlainPart(parts.starts[c], parts.starts[c + 1], rows,
                                        before + parts.lines_before[c])
                              ? 1
                              : 0;
        });
        if (!std::all_of(part_ok_.begin(), part_ok_.end(), [](char ok) { return ok != 0; })) {
            return false;
        }
        // Each part's first bar after the bar before it, in the part before or the block before.
        const std::vector<double>& date_times = parsed_.date_times;
        for (std::size_t c = 0; c < parts.parts(); ++c) {
            if (parts.lines_before[c + 1] == parts.lines_before[c]) continue;
            const std::size_t first = before + parts.lines_before[c];
            if (first != 0 && !(date_times[first] > date_times[first - 1])) return false;
        }
        return true;
    }

    std::FILE* file_;
    const std::string& path_;
    Bars& parsed_;
    std::string& error_;
    BarsReader reader_;
    standins::WorkerPool pool_;
    const std::size_t part_count_;
    LineBlock blocks_[2];
    LineParts parts_[2];
    std::vector<char> part_ok_;
    bool next_failed_ = false;
    int next_failure_ = 0;
};

}  // namespace

std::size_t Bars::DayCount() const {
    std::size_t days = 0;
    double previous_day = 0;
    for (std::size_t i = 0; i < date_times.size(); ++i) {
        // A date-time in the day of the one before has its floor: no floor to take.
        if (i != 0 && date_times[i] >= previous_day && date_times[i] < previous_day + 1) continue;
        const double day = std::floor(date_times[i]);
        if (i == 0 || day != previous_day) ++days;  // rising date-times: a new floor is a new day
        previous_day = day;
    }
    return days;
}

bool ParseBarsCsv(std::string_view text, const std::string& file_name, Bars& bars,
                  std::string& error) {
    Bars parsed;
    BarsReader reader(file_name, error, parsed);
    if (!reader.Lines(text, 1)) return false;
    if (HoldsNoBars(parsed, file_name, error)) return false;
    bars = std::move(parsed);
    return true;
}

bool LoadBarsFile(const std::string& path, Bars& bars, std::string& error) {
    return LoadBarsFile(path, {}, bars, error);
}

bool LoadBarsFile(const std::string& path, const BlockReading& reading, Bars& bars,
                  std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(standins::OpenFile(path, "rb"),
                                                         &std::fclose);
    if (file == nullptr) {
        error = path + ": cannot be opened (" + standins::ErrnoText(errno) + ")";
        return false;
    }
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(standins::FilePath(path), size_error);
    const std::optional<std::uintmax_t> file_size =
        size_error == std::error_code{} ? std::optional(size) : std::nullopt;

    BlockReading how = reading;
    if (how.threads == 0) {
        const bool large = file_size && *file_size >= kParallelFileBytes;
        // A thread for each 2 MB, which a file of 8 MB or more has for each of the four.
        const auto units = static_cast<std::size_t>(std::min<std::uintmax_t>(
            file_size.value_or(0), std::numeric_limits<std::size_t>::max()));
        how.threads =
            large ? standins::ThreadsFor(units, kParallelFileBytes / kMaxThreads, kMaxThreads) : 1;
    }
    if (how.block_bytes == 0) how.block_bytes = how.threads > 1 ? kParallelBlockBytes : kBlockBytes;
    Bars parsed;
    if (how.threads > 1) {
        if (!OverlappedLoad(file.get(), path, how.block_bytes, how.threads, parsed, error)
                 .Load(file_size)) {
            return false;
        }
    } else if (!LoadBlocks(file.get(), path, how.block_bytes, file_size, parsed, error)) {
        return false;
    }
    if (HoldsNoBars(parsed, path, error)) return false;
    bars = std::move(parsed);
    return true;
}

}  // namespace bz::chart_host
