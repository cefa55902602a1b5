#include "standins/chart_host/inputs/bars.h"

#include <algorithm>
#include <array>
#include <atomic>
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
#include "standins/chart_host/inputs/day_tally.h"
#include "standins/chart_host/inputs/line_blocks.h"
#include "standins/common/huge_pages.h"
#include "standins/common/line_parts.h"
#include "standins/common/number_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/common/text_lines.h"
#include "standins/common/thread_count.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

constexpr const char* kFieldNames[] = {"datetime", "open", "high", "low", "close", "volume"};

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

struct Bar {
    double date_time;
    double values[5];  // open, high, low, close, volume
};

// What is wrong with a row: in its field `field` (0 to 5), whose text is `text`, or, with no
// field, in the row as a whole.
struct RowMistake {
    std::optional<std::size_t> field;
    std::string_view text;
    std::string what;
};

// A field's text, left unset until the field is read: a row's fields are made for every bar.
struct FieldText {
    const char* data;
    std::size_t size;

    static FieldText Of(std::string_view text) { return {text.data(), text.size()}; }
    std::string_view view() const { return {data, size}; }
};

// What a line of a bars file is.
enum class LineKind {
    kBar,
    kNoBar,    // empty, or blanks alone, or the header
    kMistake,  // `mistake` says what is wrong
    kTooLong,  // longer than kMaxBarsLineBytes
};

// The checks of a bar whose fields' texts are `fields`, in the order their fields are read: each
// false with what is wrong in `mistake`.
bool Fails(const FieldText* fields, std::size_t field, const char* what, RowMistake& mistake) {
    mistake = {field, fields[field].view(), what};
    return false;
}

[[gnu::always_inline]] inline bool CheckDateTime(const Bar& bar, const FieldText* fields,
                                                 double previous, RowMistake& mistake) {
    if (!(bar.date_time >= kFirstBarDateTime && bar.date_time < kEndBarDateTime)) {
        return Fails(fields, 0,
                     "is outside the years 1900 to 9999 (day serials 2 to 2958465.99...)", mistake);
    }
    if (!(bar.date_time > previous)) {
        return Fails(fields, 0, "is not after the bar before it", mistake);
    }
    return true;
}

// Price `field` (1 to 4).
[[gnu::always_inline]] inline bool CheckPrice(const Bar& bar, const FieldText* fields,
                                              std::size_t field, RowMistake& mistake) {
    if (std::fabs(bar.values[field - 1]) <= kLargestBarPrice) return true;
    return Fails(fields, field, "is beyond the prices a chart draws (-1e15 to 1e15)", mistake);
}

[[gnu::always_inline]] inline bool CheckShape(const Bar& bar, const FieldText* fields,
                                              RowMistake& mistake) {
    const auto [open, high, low, close, volume] = bar.values;
    if (low > high) return Fails(fields, 3, "is above the high", mistake);
    if (open < low || open > high) return Fails(fields, 1, "is outside low..high", mistake);
    if (close < low || close > high) return Fails(fields, 4, "is outside low..high", mistake);
    if (volume < 0) return Fails(fields, 5, "is negative", mistake);
    return true;
}

[[gnu::always_inline]] inline bool CheckBar(const Bar& bar, const FieldText* fields,
                                            double previous, RowMistake& mistake) {
    if (!CheckDateTime(bar, fields, previous, mistake)) return false;
    for (std::size_t field = 1; field < 5; ++field) {
        if (!CheckPrice(bar, fields, field, mistake)) return false;
    }
    return CheckShape(bar, fields, mistake);
}

// The row at `line` (without its line end), field by field: each field's text without the
// blanks around it, a date-time or a number.
bool ReadFields(std::string_view line, double previous, RecentDay& dates, Bar& bar,
                RowMistake& mistake) {
    FieldText fields[6];
    std::size_t count = 0;
    for (std::size_t from = 0;;) {
        if (count == 6) {
            mistake = {{}, {}, "has more than 6 fields (datetime,open,high,low,close[,volume])"};
            return false;
        }
        const std::size_t comma = line.find(',', from);
        fields[count++] = FieldText::Of(standins::TrimBlanks(line.substr(from, comma - from)));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (count < 5) {
        mistake = {{},
                   {},
                   "has " + std::to_string(count) +
                       " fields, needs datetime,open,high,low,close[,volume]"};
        return false;
    }
    const std::optional<double> date_time = ParseDateTime(fields[0].view(), dates);
    if (!date_time) {
        return Fails(fields, 0, "is neither an ISO 8601 date-time nor a day serial", mistake);
    }
    bar.date_time = *date_time;
    if (!CheckDateTime(bar, fields, previous, mistake)) return false;
    bar.values[4] = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (standins::ParseReal(fields[i].view(), bar.values[i - 1]) !=
            standins::NumberProblem::kNone) {
            return Fails(fields, i, "is not a number", mistake);
        }
        if (i < 5 && !CheckPrice(bar, fields, i, mistake)) return false;
    }
    return CheckShape(bar, fields, mistake);
}

// A field read in passing, where its text is a plain ISO date-time or day serial (the date-time)
// or a plain decimal (the rest): where it stopped, or null.
[[gnu::always_inline]] inline const char* ReadPlainField(const char* p, const char* end,
                                                         std::size_t field, RecentDay& dates,
                                                         Bar& bar) {
    if (field != 0) return standins::ReadSimpleDecimal(p, end, bar.values[field - 1]);
    if (end - p >= 10 && p[4] == '-') return ReadIsoDateTime(p, end, dates, bar.date_time);
    return standins::ReadSimpleDecimal(p, end, bar.date_time);
}

// Reads the line that starts at `p` of the whole lines that run to `end` (the last may lack its
// '\n'), as a bar after one at `previous`; `next` is then where the next line starts. Fields are
// read in passing while each is plain and ends at a comma or the line's end, as make_sample_data
// and most tools write them; otherwise the line is found and read by its fields, which gives the
// same bars and says what is wrong. A header is no bar where `header_allowed`.
LineKind ReadLine(const char* p, const char* end, bool header_allowed, double previous,
                  RecentDay& dates, Bar& bar, RowMistake& mistake, const char*& next) {
    FieldText fields[6];
    std::size_t count = 0;
    bar.values[4] = 0;
    for (const char* q = p; count < 6;) {
        const char* stop = ReadPlainField(q, end, count, dates, bar);
        if (stop == nullptr) break;
        fields[count++] = {q, static_cast<std::size_t>(stop - q)};
        if (stop != end && *stop == ',') {
            q = stop + 1;
            continue;
        }
        const char* line_end = stop != end && *stop == '\r' ? stop + 1 : stop;
        if (count < 5 || (line_end != end && *line_end != '\n')) break;
        next = line_end == end ? end : line_end + 1;
        return CheckBar(bar, fields, previous, mistake) ? LineKind::kBar : LineKind::kMistake;
    }
    standins::LineReader lines(std::string_view(p, static_cast<std::size_t>(end - p)));
    std::string_view line;
    lines.Next(line);
    next = lines.rest();
    if (line.size() > kMaxBarsLineBytes) return LineKind::kTooLong;
    if (standins::TrimBlanks(line).empty()) return LineKind::kNoBar;
    if (header_allowed && IsHeader(line)) return LineKind::kNoBar;
    return ReadFields(line, previous, dates, bar, mistake) ? LineKind::kBar : LineKind::kMistake;
}

bool LineTooLong(const std::string& file_name, std::int64_t line_number, std::string& error) {
    error = file_name + ":" + std::to_string(line_number) + ": the line is longer than 4 MiB (" +
            std::to_string(kMaxBarsLineBytes) + " bytes)";
    return false;
}

bool CannotRead(const std::string& path, int failure, std::string& error) {
    error = path + ": cannot be read (" + standins::ErrnoText(failure) + ")";
    return false;
}

// False, saying so, when the file held no bars.
bool RequireBars(const Bars& bars, const std::string& file_name, std::string& error) {
    if (bars.size() != 0) return true;
    error = file_name + ": holds no bars";
    return false;
}

// The columns of `bars`, in the order of a row's fields.
std::array<std::vector<double>*, 6> Columns(Bars& bars) {
    return {&bars.date_times, &bars.open, &bars.high, &bars.low, &bars.close, &bars.volume};
}

void ResizeColumns(Bars& bars, std::size_t rows) {
    for (std::vector<double>* column : Columns(bars)) column->resize(rows);
}

// Reads lines one at a time, each bar after the last in `bars`, whose days it adds to `days`:
// empty lines and a first line that is a header are skipped; a mistake is said with the file,
// the line and the field.
class BarsReader {
  public:
    BarsReader(const std::string& file_name, std::string& error, Bars& bars, DayTally& days)
        : file_name_(file_name), error_(error), bars_(bars), days_(days) {}

    // Whole lines of the file, numbered on from `first_number`; the last may lack its '\n'.
    // Returns false at the first mistake.
    bool Lines(std::string_view text, std::int64_t first_number) {
        if (first_number == 1) text = standins::WithoutByteOrderMark(text);
        const char* p = text.data();
        const char* const end = p + text.size();
        std::int64_t number = first_number;
        for (; p != end; ++number) {
            const double previous = bars_.size() == 0 ? -kInfinity : bars_.date_times.back();
            Bar bar;
            RowMistake mistake;
            switch (ReadLine(p, end, number == 1 && bars_.size() == 0, previous, dates_, bar,
                             mistake, p)) {
                case LineKind::kBar:
                    Append(bar);
                    break;
                case LineKind::kNoBar:
                    break;
                case LineKind::kTooLong:
                    return LineTooLong(file_name_, number, error_);
                case LineKind::kMistake:
                    return Fail(number, mistake);
            }
        }
        lines_ = number - first_number;
        return true;
    }

    // How many lines the last call of Lines read.
    std::int64_t lines() const { return lines_; }

  private:
    void Append(const Bar& bar) {
        bars_.date_times.push_back(bar.date_time);
        bars_.open.push_back(bar.values[0]);
        bars_.high.push_back(bar.values[1]);
        bars_.low.push_back(bar.values[2]);
        bars_.close.push_back(bar.values[3]);
        bars_.volume.push_back(bar.values[4]);
        days_.Add(bar.date_time);
    }

    bool Fail(std::int64_t line_number, const RowMistake& mistake) {
        error_ = file_name_ + ":" + std::to_string(line_number) + ": ";
        if (mistake.field) {
            error_ += "field " + std::to_string(*mistake.field + 1) + " (" +
                      kFieldNames[*mistake.field] + ") \"" + std::string(mistake.text) + "\" ";
        } else {
            error_ += "the row ";
        }
        error_ += mistake.what;
        return false;
    }

    const std::string& file_name_;
    std::string& error_;
    Bars& bars_;
    DayTally& days_;
    std::int64_t lines_ = 0;
    RecentDay dates_;
};

// Reads the whole lines `text`, every one a bar, into the rows from `first_row` on of the columns
// at `columns`, and counts their days into `days`. False when some line is not a bar (an empty
// line among them), which BarsReader then says; the first bar is not checked against the bar
// before it, which the caller does.
bool ReadPart(std::string_view text, double* const (&columns)[6], std::size_t first_row,
              DayTally& days) {
    DayTally tally;
    RecentDay dates;
    Bar bar;
    RowMistake mistake;
    double previous = -kInfinity;
    std::size_t r = first_row;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p != end; ++r) {
        if (ReadLine(p, end, false, previous, dates, bar, mistake, p) != LineKind::kBar) {
            return false;
        }
        columns[0][r] = bar.date_time;
        for (int k = 0; k < 5; ++k) columns[k + 1][r] = bar.values[k];
        previous = bar.date_time;
        tally.Add(bar.date_time);
    }
    days = tally;
    return true;
}

}  // namespace

std::size_t RowsForFile(std::string_view first_lines, std::uintmax_t file_size) {
    // "2,1,1,1,1\n": no line that holds a bar is shorter, however short the first lines are
    // (empty lines are skipped).
    constexpr double kShortestBarLine = 10;
    const std::size_t lines = standins::CountLines(first_lines) -
                              (first_lines.empty() || first_lines.back() == '\n' ? 0 : 1);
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

// Held while the columns may move: the studies let go of the rows handed on to them, and take
// them again where they then are.
class MovingRows {
  public:
    MovingRows(ArrivingBars* arriving, const Bars& bars, std::size_t handed_on)
        : arriving_(arriving), bars_(bars), handed_on_(handed_on) {
        if (arriving_ != nullptr) hold_ = arriving_->HoldWhileMoving();
    }
    ~MovingRows() {
        if (arriving_ != nullptr) arriving_->Publish(bars_.date_times.data(), handed_on_);
    }
    MovingRows(const MovingRows&) = delete;
    MovingRows& operator=(const MovingRows&) = delete;

  private:
    ArrivingBars* const arriving_;
    const Bars& bars_;
    const std::size_t handed_on_;
    std::unique_lock<standins::Mutex> hold_;
};

// A file in blocks on the pool's threads: while they read the rows of one block straight into
// their places in the columns, part by part, one of them reads the next block into the other
// buffer and others grow the columns for it (on a pool of one thread, each in turn). A block with
// a line that is not a bar (an empty line, a mistake) is read again with BarsReader, which skips
// what is no bar and says what is wrong; its mistake is reported before any failure to read the
// block after it.
class BlockLoad {
  public:
    BlockLoad(std::FILE* file, const std::string& path, std::size_t block_bytes, int threads,
              ArrivingBars* arriving, Bars& parsed, std::string& error)
        : file_(file),
          path_(path),
          arriving_(arriving),
          parsed_(parsed),
          error_(error),
          reader_(path, error, parsed, days_),
          block_bytes_(block_bytes),
          pool_(threads),
          part_count_(standins::PartsFor(pool_.threads())),
          blocks_{LineBlock(block_bytes, kMaxBarsLineBytes),
                  LineBlock(block_bytes, kMaxBarsLineBytes)} {}

    bool Load(std::optional<std::uintmax_t> file_size) {
        int failure = 0;
        if (!blocks_[0].Fill(file_, {}, failure)) return Unread(1, failure);
        if (file_size && !blocks_[0].lines().empty())
            ReserveForFile(blocks_[0].lines(), *file_size, parsed_);
        // The first block's first lines alone: their rows reach the studies while the rest is
        // read as the next block.
        blocks_[0].Shorten(std::max<std::size_t>(1, block_bytes_ / 32));
        std::string_view text = blocks_[0].lines();
        // The first line alone, on this thread: a header, or the first bar.
        const std::size_t first_end = text.find('\n');
        const std::string_view first =
            text.substr(0, first_end == std::string_view::npos ? text.size() : first_end + 1);
        if (!reader_.Lines(first, 1)) return false;
        std::int64_t lines_read = 1;
        text.remove_prefix(first.size());
        parts_[0].Cut(text, part_count_);
        parts_[0].Count();
        GrowColumns(parsed_.size() + parts_[0].lines());

        std::uintmax_t through = blocks_[0].lines().size();  // the file's bytes up to `text`'s end

        // Each round: the columns are sized for the rows of block `now`, which follow `before`.
        for (std::size_t now = 0;; now ^= 1) {
            const standins::LineParts& parts = parts_[now];
            const std::size_t before = parsed_.size() - parts.lines();
            const bool more = !blocks_[now].last();
            // The next block's rows foreseen from this one's, for as much of the file as is left.
            std::size_t foreseen = 0;
            if (more && file_size && !text.empty()) {
                const std::uintmax_t left = *file_size > through ? *file_size - through : 0;
                const std::uintmax_t next_bytes =
                    std::min<std::uintmax_t>(left, std::max(text.size(), block_bytes_));
                foreseen = static_cast<std::size_t>(parts.lines() * next_bytes / text.size());
            }
            const bool plain =
                ReadWhileReadingNext(now, before, more, before + parts.lines() + foreseen);
            if (plain) {
                lines_read += static_cast<std::int64_t>(parts.lines());
            } else {
                // Rows added one at a time may move the columns.
                const MovingRows moving(arriving_, parsed_, handed_on_);
                ResizeColumns(parsed_, before);
                if (!reader_.Lines(text, lines_read + 1)) return false;
                lines_read += reader_.lines();
            }
            if (!more) {
                parsed_.days_read = days_.days();
                return true;
            }
            const std::size_t end = plain ? before + parts.lines() : parsed_.size();
            if (!plain) HandOn(end);  // a plain block's rows were handed on as it was read
            if (next_failed_) return Unread(lines_read + 1, next_failure_);
            text = blocks_[now ^ 1].lines();
            through += text.size();
            const std::size_t rows = end + parts_[now ^ 1].lines();
            std::optional<MovingRows> moving;
            if (rows > parsed_.date_times.capacity())
                moving.emplace(arriving_, parsed_, handed_on_);
            ResizeColumns(parsed_, rows);
        }
    }

  private:
    // The first `rows` rows, final now, to the studies.
    void HandOn(std::size_t rows) {
        if (arriving_ == nullptr) return;
        arriving_->Publish(parsed_.date_times.data(), rows);
        handed_on_ = rows;
    }

    // The columns grown to `rows` rows, each on a thread of its own: their first touch of fresh
    // memory, one thread alone, would take several times as long.
    void GrowColumns(std::size_t rows) {
        const std::array<std::vector<double>*, 6> columns = Columns(parsed_);
        pool_.Run(columns.size(), [&](std::size_t k) { columns[k]->resize(rows); });
    }

    // A block that did not fill, at line `line_number`.
    bool Unread(std::int64_t line_number, int failure) {
        return failure == 0 ? LineTooLong(path_, line_number, error_)
                            : CannotRead(path_, failure, error_);
    }

    // Reads the rows of block `now` into the columns from row `before` on, and meanwhile, when
    // there is `more`, the next block into the other buffer and cuts it into parts, and grows the
    // columns to `ahead` rows, each on a thread of its own, where that moves none of their rows
    // (their first touch of fresh memory, one thread alone, would take longer than the rest); the
    // caller then sizes them exactly. False when some line is not a bar: the block's rows are then
    // in no known state.
    bool ReadWhileReadingNext(std::size_t now, std::size_t before, bool more, std::size_t ahead) {
        const LineBlock& block = blocks_[now];
        const standins::LineParts& parts = parts_[now];
        LineBlock& next = blocks_[now ^ 1];
        standins::LineParts& next_parts = parts_[now ^ 1];
        const std::array<std::vector<double>*, 6> columns = Columns(parsed_);
        double* rows[6];
        for (std::size_t k = 0; k < 6; ++k) rows[k] = columns[k]->data();
        part_ok_.assign(parts.parts(), 1);
        part_days_.assign(parts.parts(), DayTally{});
        next_failed_ = false;
        std::atomic<std::size_t> parts_left{parts.parts()};
        bool plain = parts.parts() == 0;  // else found by the part read last
        constexpr std::size_t kFirstPart = 1 + columns.size();
        pool_.Run(kFirstPart + parts.parts(), [&](std::size_t task) {
            if (task == 0) {
                if (!more) return;
                if (!next.Fill(file_, block.cut(), next_failure_)) {
                    next_failed_ = true;
                    return;
                }
                next_parts.Cut(next.lines(), part_count_);
                next_parts.Count();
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
            const bool ok =
                ReadPart(parts.part(c), rows, before + parts.lines_before[c], part_days_[c]);
            part_ok_[c] = ok ? 1 : 0;
            if (parts_left.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
            // The block's rows go to the studies as soon as they are read, while the next block
            // may still be on its way in.
            plain = AllPartsPlain(parts, before);
            if (plain) HandOn(before + parts.lines());
        });
        if (!plain) return false;
        for (const DayTally& part_days : part_days_) days_.Join(part_days);
        return true;
    }

    // Whether every part of the block just read is bars, each part's first after the bar before
    // it (in the part before or the block before).
    bool AllPartsPlain(const standins::LineParts& parts, std::size_t before) const {
        if (!std::all_of(part_ok_.begin(), part_ok_.end(), [](char ok) { return ok != 0; })) {
            return false;
        }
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
    ArrivingBars* const arriving_;
    std::size_t handed_on_ = 0;
    Bars& parsed_;
    std::string& error_;
    DayTally days_;  // of the bars read so far
    BarsReader reader_;
    std::size_t block_bytes_;  // a whole block's, from the second on
    standins::WorkerPool pool_;
    const std::size_t part_count_;
    LineBlock blocks_[2];
    standins::LineParts parts_[2];
    std::vector<char> part_ok_;
    std::vector<DayTally> part_days_;
    bool next_failed_ = false;
    int next_failure_ = 0;
};

}  // namespace

std::size_t Bars::DayCount() const {
    if (days_read) return *days_read;
    DayTally days;
    for (const double date_time : date_times) days.Add(date_time);
    return days.days();
}

bool ParseBarsCsv(std::string_view text, const std::string& file_name, Bars& bars,
                  std::string& error) {
    Bars parsed;
    DayTally days;
    BarsReader reader(file_name, error, parsed, days);
    if (!reader.Lines(text, 1) || !RequireBars(parsed, file_name, error)) return false;
    parsed.days_read = days.days();
    bars = std::move(parsed);
    return true;
}

bool LoadBarsFile(const std::string& path, Bars& bars, std::string& error) {
    return LoadBarsFile(path, {}, bars, error);
}

namespace {

// The bars of the file at `path` into `parsed`, as LoadBarsFile reads them.
bool ReadBarsFile(const std::string& path, const BlockReading& reading, Bars& parsed,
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
        const auto bytes = static_cast<std::size_t>(std::min<std::uintmax_t>(
            file_size.value_or(0), std::numeric_limits<std::size_t>::max()));
        how.threads = standins::ThreadsFor(bytes, standins::kTextBytesPerThread);
    }
    // A block of a thread's grain: it stays in the cache between its read and its rows' read.
    if (how.block_bytes == 0) how.block_bytes = standins::kTextBytesPerThread;
    return BlockLoad(file.get(), path, how.block_bytes, how.threads, how.arriving, parsed, error)
               .Load(file_size) &&
           RequireBars(parsed, path, error);
}

}  // namespace

bool LoadBarsFile(const std::string& path, const BlockReading& reading, Bars& bars,
                  std::string& error) {
    Bars parsed;
    if (!ReadBarsFile(path, reading, parsed, error)) {
        // Before the rows handed on are freed.
        if (reading.arriving != nullptr) reading.arriving->Fail();
        return false;
    }
    bars = std::move(parsed);
    if (reading.arriving != nullptr) reading.arriving->End(bars.date_times.data(), bars.size());
    return true;
}

}  // namespace bz::chart_host
