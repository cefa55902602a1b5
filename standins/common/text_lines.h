// Text files line by line, as the stand-ins read them (bars, zone files, the users file, logins,
// passwords): lines end at '\n', a '\r' before it is not part of the line, a UTF-8 byte order mark
// at the start of a text is no part of its first line, and fields are trimmed of blanks.
#pragma once

#include <cstdint>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>

namespace bz::standins {

// A space or a tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks at either end.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `text` without a UTF-8 byte order mark at its start.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

// The lines of a text in order, each without its '\n' and a '\r' before that; a last line
// without a '\n' counts, an empty text has no lines. Line numbers count from `first_number`, so
// that a text read in pieces numbers its lines on.
class LineReader {
  public:
    explicit LineReader(std::string_view text, std::int64_t first_number = 1)
        : next_(text.data()), end_(text.data() + text.size()), number_(first_number - 1) {}

    // The next line; false when there is none.
    bool Next(std::string_view& line) {
        if (next_ == end_) return false;
        const char* const start = next_;
        const auto* newline = static_cast<const char*>(
            std::memchr(start, '\n', static_cast<std::size_t>(end_ - start)));
        const char* line_end = newline == nullptr ? end_ : newline;
        next_ = newline == nullptr ? end_ : newline + 1;
        if (line_end != start && line_end[-1] == '\r') --line_end;
        line = std::string_view(start, static_cast<std::size_t>(line_end - start));
        ++number_;
        return true;
    }

    // The number of the line Next gave last (first_number - 1 before the first).
    std::int64_t line_number() const { return number_; }
    // Where the next line starts.
    const char* rest() const { return next_; }

  private:
    const char* next_;
    const char* end_;
    std::int64_t number_;
};

// How ReadLine ended.
enum class LineRead {
    kLine,     // a line, which may be empty
    kEnd,      // the input ended before a byte of a line
    kTooLong,  // the line is longer than the limit
    kFailed,   // the input could not be read
};

// The next line of `in` into `line`, with no more read of it than shows that it is longer than
// `max_length` bytes; `first` when it is the input's first line, which loses a byte order mark.
inline LineRead ReadLine(std::istream& in, std::size_t max_length, bool first, std::string& line) {
    line.clear();
    const std::size_t most = max_length + (first ? kByteOrderMark.size() : 0) + 1;
    bool any = false;
    for (char c; line.size() <= most && in.get(c);) {
        any = true;
        if (c == '\n') break;
        line += c;
    }
    if (in.bad()) return LineRead::kFailed;
    if (!any) return LineRead::kEnd;
    if (first && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() > max_length ? LineRead::kTooLong : LineRead::kLine;
}

}  // namespace bz::standins
