/*
 * Turns the text of a zone file into a table of dates and of top and bottom prices, kept row after
 * row in one flat array. ParseZoneFile first tries RegularFile, which reads plainly written files
 * on several threads and gives up at the first irregularity without saying why. The Parser then
 * starts again from the beginning, allows comments, blanks and other number forms, and reports
 * errors by line and column. Whatever RegularFile accepts must therefore give the same table as
 * the Parser would, and a change to the format has to be made in both.
 */
#include "standins/zone_reader/zone_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "standins/common/chart_limits.h"
#include "standins/common/day_serial.h"
#include "standins/common/line_parts.h"
#include "standins/common/number_text.h"
#include "standins/common/text_lines.h"
#include "standins/common/thread_count.h"
#include "standins/common/worker_pool.h"
#include "standins/zone_reader/ascii.h"
#include "standins/zone_reader/short_decimal.h"

namespace bz::zone_reader {
namespace {

using standins::IsBlank;

const char* SkipBlanks(const char* p, const char* end) {
    while (p != end && IsBlank(*p)) ++p;
    return p;
}

// Whether a field's value is one a chart can hold: a date of its calendar, a price of its scale.
bool InChartRange(std::size_t field, double value) {
    return field == 0 ? standins::InChartCalendar(value) : standins::InChartPrices(value);
}

// What a field holds, for messages: "date", "top of zone 2", "bottom of zone 2".
std::string FieldName(std::size_t field) {
    if (field == 0) return "date";
    // Odd fields are tops: field 3 gives zone (3 + 1) / 2 = 2, and field 4 gives 5 / 2 = 2 as
    // well, rounded down.
    return std::string(field % 2 == 1 ? "top" : "bottom") + " of zone " +
           std::to_string((field + 1) / 2);
}

// Reads line by line on the calling thread. line_number_ and line_start_ describe the current line
// and must be set before Fail is called. Run moves the result out, so an object serves for one
// run.
class Parser {
  public:
    Parser(std::string_view bytes, ErrorLimit limit)
        : bytes_(standins::WithoutByteOrderMark(bytes)), limit_(limit) {}

    ZoneFileParse Run() {
        const char* const end = bytes_.data() + bytes_.size();
        bool have_header = false;
        standins::LineReader lines(bytes_);
        // Stopped is asked before the next line is fetched, so with kStopAtFirst nothing is read
        // after the line with the first error.
        for (std::string_view line; !Stopped() && lines.Next(line);) {
            const char* const p = line.data();
            const char* const line_end = p + line.size();
            line_number_ = lines.line_number();
            line_start_ = p;
            const char* first = SkipBlanks(p, line_end);
            // Blank lines and comments are skipped anywhere, even before the header; the first
            // other line is taken as the header, whether or not it proves valid.
            if (first != line_end && *first != '#') {
                if (have_header) {
                    ParseRow(p, line_end);
                } else {
                    ParseHeader(line);
                    have_header = true;
                    // Runs after ParseHeader because it needs zone_count_. The first length covers
                    // the header with its line end, the second everything after it.
                    Reserve(lines.rest() - p, end - lines.rest());
                }
            }
        }
        if (!have_header && result_.errors.empty()) {
            line_start_ = bytes_.data();
            line_number_ = 1;
            Fail(bytes_.data(), "the file has no header row \"date,top1,bottom1,...\"");
        }
        return std::move(result_);
    }

  private:
    bool Stopped() const { return limit_ == ErrorLimit::kStopAtFirst && !result_.errors.empty(); }

    // `at` must lie in the current line or at its end. Bytes of the form 10xxxxxx continue a UTF-8
    // character and are not counted, so a two-byte letter before the error moves the column by
    // one, not two.
    void Fail(const char* at, std::string message) {
        std::int64_t column = 1;
        for (const char* c = line_start_; c < at; ++c) {
            if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++column;
        }
        result_.errors.push_back({line_number_, column, std::move(message)});
    }

    // A data row is rarely shorter than the header, so this guess at the row count saves
    // regrowing the arrays and stays within a small multiple of the file's size.
    void Reserve(std::ptrdiff_t header_length, std::ptrdiff_t rest) {
        // A refused header leaves no zones and no rows to store. For the 18 bytes of
        // "date,top1,bottom1" with its LF and 1800 bytes after it, the guess is 1800 / 18 + 1 =
        // 101 rows and 202 prices.
        if (zone_count_ == 0) return;
        const auto rows = static_cast<std::size_t>(rest / header_length + 1);
        result_.table.dates.reserve(rows);
        result_.table.prices.reserve(rows * 2 * static_cast<std::size_t>(zone_count_));
    }

    // Compares each name with the one its position demands, ignoring case and the blanks around
    // it, and stops at the first mismatch. A trailing comma makes an empty further field, which is
    // refused because "top2", for instance, was expected there.
    void ParseHeader(std::string_view line) {
        std::size_t field = 0;
        std::size_t start = 0;
        bool ok = true;
        while (true) {
            const std::size_t comma = line.find(',', start);
            const std::string_view raw =
                line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
            const std::string_view name = standins::TrimBlanks(raw);
            const std::string expected =
                field == 0 ? "date"
                           : (field % 2 == 1 ? "top" : "bottom") + std::to_string((field + 1) / 2);
            if (!EqualsIgnoringCase(name, expected)) {
                const char* at = SkipBlanks(raw.data(), raw.data() + raw.size());
                Fail(at, field == 0 ? "the first row must be the header \"date,top1,bottom1,...\""
                                    : "header field " + std::to_string(field + 1) + " must be \"" +
                                          expected + "\"");
                ok = false;
                break;
            }
            ++field;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        // `field` is now the number of names. "date,top1" gives 2, so "bottom1" is missing; "date"
        // alone gives 1, which is odd but names no zone.
        if (ok && field % 2 == 0) {
            Fail(line.data() + line.size(),
                 "the header ends with a top without its bottom (\"bottom" +
                     std::to_string(field / 2) + "\")");
            ok = false;
        } else if (ok && field < 3) {
            Fail(line.data() + line.size(), "the header names no zone (\"top1,bottom1\")");
            ok = false;
        }
        // Five names make (5 - 1) / 2 = 2 zones. After an error fields_ is 0, which makes ParseRow
        // ignore the rows instead of reporting each of them against a header that was not
        // understood.
        fields_ = ok ? field : 0;
        zone_count_ = ok ? static_cast<std::int32_t>((field - 1) / 2) : 0;
        result_.table.zone_count = zone_count_;
    }

    // The slow road for a field that is not a simple decimal: ISO dates, other decimal forms,
    // and every error.
    [[gnu::noinline]] bool ParseFieldSlowly(const char* begin, const char* end, std::size_t field,
                                            double& value) {
        const std::string text(begin, end);
        // The length is tested before the dashes are looked at. Text of this shape is judged as a
        // date alone: "2023-02-30" is reported as no real date and is not tried as a number.
        if (field == 0 && end - begin == 10 && begin[4] == '-' && begin[7] == '-') {
            if (const auto serial = bz::standins::ParseIsoDate(text)) {
                value = *serial;
                return true;
            }
            Fail(begin, "date \"" + text + "\" is not a real YYYY-MM-DD date");
            return false;
        }
        // Each failing case has already reported its error when false is returned, so the caller
        // must not report it again. The chart's range is checked by the caller, for both kinds of
        // value.
        switch (standins::ParseReal(text, value, standins::RealForm::kDecimal)) {
            case standins::NumberProblem::kNone:
                return true;
            case standins::NumberProblem::kEmpty:
                Fail(begin, FieldName(field) + " is empty");
                break;
            case standins::NumberProblem::kOutOfRange:
                Fail(begin, FieldName(field) + " \"" + text + "\" is out of range");
                break;
            case standins::NumberProblem::kNotFinite:
                Fail(begin, FieldName(field) + " \"" + text + "\" is not a finite number");
                break;
            case standins::NumberProblem::kMalformed:
                Fail(begin, field == 0
                                ? "date \"" + text + "\" is neither YYYY-MM-DD nor a number of days"
                                : FieldName(field) + " \"" + text + "\" is not a decimal number");
                break;
        }
        return false;
    }

    void FailRange(const char* begin, const char* end, std::size_t field) {
        const std::string text(begin, end);
        if (field == 0) {
            Fail(begin, "date \"" + text +
                            "\" is outside the years 1900 to 9999 (day serials 2 to 2958465)");
        } else {
            Fail(begin, FieldName(field) + " \"" + text +
                            "\" is beyond the prices a chart draws (-1e15 to 1e15)");
        }
    }

    // Prices go straight into the table while the date waits in a local variable. A bad row is
    // taken back at the end, so after every row the table holds 2 * zone_count_ prices for each
    // date. Reading goes on after a bad field so that the other faults of the row are reported
    // too.
    void ParseRow(const char* p, const char* line_end) {
        if (fields_ == 0) return;  // the header was refused; its error says so
        Reals& prices = result_.table.prices;
        const std::size_t price_start = prices.size();
        double date = 0;
        bool ok = true;
        for (std::size_t field = 0; field < fields_; ++field) {
            const char* begin = SkipBlanks(p, line_end);
            double value = 0;
            // Where the field's value ends and what follows it (line end or comma).
            const char* after = standins::ReadSimpleDecimal(begin, line_end, value);
            const char* value_end = after;
            if (after != nullptr) after = SkipBlanks(after, line_end);
            bool read = true;
            // Anything but a comma or the line end after the number means that the quick read did
            // not cover the field. The field is then cut at the next comma and trimmed: "12 x,5"
            // hands "12 x" to the slow reader, and the message quotes it whole.
            if (after == nullptr || (after != line_end && *after != ',')) {
                const char* comma =
                    static_cast<const char*>(std::memchr(begin, ',', line_end - begin));
                after = comma == nullptr ? line_end : comma;
                value_end = after;
                while (value_end != begin && IsBlank(value_end[-1])) --value_end;
                read = ParseFieldSlowly(begin, value_end, field, value);
            }
            if (read && !InChartRange(field, value)) {
                FailRange(begin, value_end, field);
                read = false;
            }
            if (!read) {
                ok = false;
                // Leaves the loop at once, so the field count is not reported as a second error.
                if (Stopped()) break;
            }
            if (field == 0) {
                date = value;
            } else {
                // A field that failed still stores its value, which the resize below removes
                // again.
                prices.push_back(value);
            }
            // A short row is reported at the line's end. Only the last expected field may end
            // here, so with three header fields "1,2" is an error that names 2 fields.
            if (after == line_end) {
                if (field + 1 < fields_) {
                    Fail(line_end, "the row has " + std::to_string(field + 1) +
                                       " fields, the header has " + std::to_string(fields_));
                    ok = false;
                }
                break;
            }
            // A comma after the last expected field is an error even when nothing follows it. The
            // loop ends after this round, so the surplus fields are not read.
            if (field + 1 == fields_) {
                Fail(after,
                     "the row has more than the header's " + std::to_string(fields_) + " fields");
                ok = false;
            }
            p = after + 1;
        }
        if (ok) {
            result_.table.dates.push_back(date);
        } else {
            // Drops the prices this row added, back to the length before it.
            prices.resize(price_start);
        }
    }

    std::string_view bytes_;
    ErrorLimit limit_;
    ZoneFileParse result_;
    std::int64_t line_number_ = 0;
    const char* line_start_ = nullptr;
    std::size_t fields_ = 0;
    std::int32_t zone_count_ = 0;
};

// The road for regular files. Each function answers false for anything irregular, and the
// file then goes to the Parser above, whose rules and messages are the file format's.
class RegularFile {
  public:
    explicit RegularFile(std::string_view bytes) : bytes_(bytes) {}

    // On false the table may be sized and partly filled, so the caller has to discard it. Blank
    // lines and comments in the body count as rows at first, but ParseRows then refuses them and
    // the whole file goes to the Parser.
    bool Parse(int max_threads, ZoneTable& table) {
        const char* const end = bytes_.data() + bytes_.size();
        const char* const header_end =
            static_cast<const char*>(std::memchr(bytes_.data(), '\n', bytes_.size()));
        std::string_view header(
            bytes_.data(),
            static_cast<std::size_t>((header_end ? header_end : end) - bytes_.data()));
        if (header.ends_with('\r')) header.remove_suffix(1);
        if (!ReadHeader(header)) return false;
        const char* const body = header_end ? header_end + 1 : end;
        const std::size_t body_bytes = static_cast<std::size_t>(end - body);

        // Line-aligned pieces, each counting its rows, then each parsing them into its rows'
        // places: a prefix sum of the counts, and no copy afterwards.
        const int threads =
            std::min(std::max(max_threads, 1),
                     standins::ThreadsFor(body_bytes, standins::kTextBytesPerThread));
        std::optional<standins::WorkerPool> pool;
        if (threads > 1) pool.emplace(threads);
        standins::WorkerPool* const on = pool ? &*pool : nullptr;
        standins::LineParts pieces;
        pieces.Cut(std::string_view(body, body_bytes), standins::PartsFor(threads));
        pieces.Count(on);
        const std::vector<std::size_t>& rows = pieces.lines_before;
        // One char per piece rather than vector<bool>, whose elements share bytes: threads writing
        // neighbouring flags there would race.
        std::vector<char> ok(pieces.parts(), 1);
        const std::size_t total = pieces.lines();
        const auto per_row = 2 * static_cast<std::size_t>(zone_count_);
        // A row count that does not fit a signed 32-bit integer is turned down before the arrays
        // are sized.
        if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return false;
        table.zone_count = zone_count_;
        // Both arrays need their final size before the pieces run, because the threads write
        // through raw pointers that a later resize could leave dangling.
        table.dates.resize(total);
        table.prices.resize(total * per_row);
        // With one zone and pieces of 3, 2 and 4 rows, the second piece writes its dates from
        // index 3 and its prices from index 6. The ranges never overlap, so the pieces need no
        // lock.
        standins::RunParts(on, pieces.parts(), [&](std::size_t c) {
            ok[c] = ParseRows(pieces.starts[c], pieces.starts[c + 1], table.dates.data() + rows[c],
                              table.prices.data() + rows[c] * per_row);
        });
        for (char piece_ok : ok) {
            if (!piece_ok) return false;
        }
        return true;
    }

  private:
    // "date,top1,bottom1,...": the names alone, any case, nothing around them.
    bool ReadHeader(std::string_view header) {
        std::size_t field = 0;
        while (true) {
            const std::size_t comma = header.find(',');
            const std::string_view name = header.substr(0, comma);
            const std::string expected =
                field == 0 ? "date"
                           : (field % 2 == 1 ? "top" : "bottom") + std::to_string((field + 1) / 2);
            if (!EqualsIgnoringCase(name, expected)) return false;
            ++field;
            if (comma == std::string_view::npos) break;
            header.remove_prefix(comma + 1);
        }
        // At least one whole zone, so an odd count from 3 up. 2001 fields are 1000 zones; a wider
        // header is left to the Parser, which sets no such limit.
        if (field < 3 || field % 2 == 0 || field > 2001) return false;
        zone_count_ = static_cast<std::int32_t>((field - 1) / 2);
        return true;
    }

    // A date field and its comma: YYYY-MM-DD, or a plain number of days. Where `kLineEnded`, a
    // line end follows within the text (as below).
    template <bool kLineEnded>
    static const char* ReadDate(const char* p, const char* end, double& date) {
        // The length comes first, as the other tests read up to p[10]. Should the line be shorter,
        // those reads still stay within the text, and a line end among the ten characters fails as
        // a date. The pointer returned is at the comma, which ParseRow checks and steps over.
        if (end - p > 10 && p[4] == '-' && p[7] == '-' && p[10] == ',') {
            const auto serial = bz::standins::ParseIsoDate(std::string_view(p, 10));
            if (!serial || !standins::InChartCalendar(*serial)) return nullptr;
            date = *serial;
            return p + 10;
        }
        // ReadShortDecimal is given no end to stop at, so it may run only where a line end is sure
        // to follow. When it declines, the bounded reader tries the same text.
        const char* after = kLineEnded ? ReadShortDecimal(p, date) : nullptr;
        if (after == nullptr) after = standins::ReadSimpleDecimal(p, end, date);
        if (after != nullptr && after != end && *after == ',') {
            return standins::InChartCalendar(date) ? after : nullptr;
        }
        return nullptr;
    }

    // A price field; nullptr when it is not a simple decimal within a chart's prices.
    template <bool kLineEnded>
    static const char* ReadPrice(const char* p, const char* end, double& price) {
        if (kLineEnded) {
            // This is what lets the short form return without a range check: its largest value
            // cannot exceed the chart's limit.
            static_assert(kLargestShortDecimal <= standins::kLargestChartPrice);
            if (const char* after = ReadShortDecimal(p, price)) return after;
        }
        const char* after = standins::ReadSimpleDecimal(p, end, price);
        return after != nullptr && standins::InChartPrices(price) ? after : nullptr;
    }

    // The row at `p` into its places: where the next row starts, or nullptr when anything is
    // irregular. Where `kLineEnded`, a line end follows `p` within the text, which stops every
    // read of digits before the text's end.
    template <bool kLineEnded>
    const char* ParseRow(const char* p, const char* end, double& date, double* prices) const {
        // At least 2, because ReadHeader demands a zone, so the loop below runs and has compared
        // `q` with `end` before the lines after it read from `q`.
        const int fields = 2 * zone_count_;
        const char* q = ReadDate<kLineEnded>(p, end, date);
        if (q == nullptr) return nullptr;
        for (int f = 0; f < fields; ++f) {
            // A row with too few fields shows its line end here instead of a comma and is refused.
            if (*q != ',') return nullptr;
            q = ReadPrice<kLineEnded>(q + 1, end, prices[f]);
            if (q == nullptr) return nullptr;
            // The text may end without a line end, but only after the last price.
            if (q == end) return f + 1 == fields ? q : nullptr;
        }
        if (*q == '\r') ++q;
        // After the last price only LF or CR LF may follow. A surplus field shows a comma here,
        // and a trailing blank is refused too, though the Parser accepts one.
        if (q == end || *q != '\n') return nullptr;
        return q + 1;
    }

    // Splits the piece at its last line end. In "1,2,3\n4,5,6" the first row is read with
    // kLineEnded and the final "4,5,6", which has no line end to stop the digits, with bounds
    // checks throughout.
    bool ParseRows(const char* p, const char* end, double* dates, double* prices) const {
        const auto per_row = 2 * static_cast<std::size_t>(zone_count_);
        const char* ended = end;  // just after the last line end, or the start when there is none
        while (ended != p && ended[-1] != '\n') --ended;
        // Each row stops just after its own line end, so `p` meets `ended` exactly and cannot step
        // over it.
        for (; p != ended; ++dates, prices += per_row) {
            p = ParseRow<true>(p, end, *dates, prices);
            if (p == nullptr) return false;
        }
        // An unfinished last row must be used up to the very end. With nothing left the row is not
        // tried, since `dates` may then point past the last place.
        return p == end || ParseRow<false>(p, end, *dates, prices) == end;
    }

    std::string_view bytes_;
    std::int32_t zone_count_ = 0;
};

}  // namespace

// `limit` matters only to the Parser, because a table from RegularFile comes without errors. After
// a refusal `regular` is dropped, and the Parser gets the untouched bytes and removes the byte
// order mark itself.
ZoneFileParse ParseZoneFile(std::string_view bytes, ErrorLimit limit, int max_threads) {
    ZoneFileParse regular;
    if (RegularFile(standins::WithoutByteOrderMark(bytes)).Parse(max_threads, regular.table)) {
        return regular;
    }
    return Parser(bytes, limit).Run();
}

}  // namespace bz::zone_reader
