// Zone files: a header row "date,top1,bottom1,top2,bottom2,..." and one row per date with the same
// number of zones, the date as YYYY-MM-DD or a plain number of days since 1899-12-30, prices as
// decimals. '#' comment lines, blank lines, CRLF line ends and a UTF-8 byte order mark are fine.
// Dates and prices are held to the charts' limits (standins/common/chart_limits.h): a day of the
// years 1900 to 9999, a price within 1e15 either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/zone_reader/file_error.h"

namespace bz::zone_reader {

// An allocator whose resize leaves new doubles as they are, for arrays about to be written whole.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}
    template <typename U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;  // default-initialised: no zeroing
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using Reals = std::vector<double, UninitializedAllocator<double>>;

// A parsed zone file, laid out for constant-time lookups by index.
struct ZoneTable {
    std::int32_t zone_count = 0;
    Reals dates;   // one per row, in file order
    Reals prices;  // per row, per zone: top, then bottom

    std::int32_t date_count() const { return static_cast<std::int32_t>(dates.size()); }
};

struct ZoneFileParse {
    ZoneTable table;
    std::vector<FileError> errors;  // the table is usable only when this is empty
};

enum class ErrorLimit { kStopAtFirst, kReportAll };

// The most threads the reader's parse takes; a parse takes one for each
// standins::kTextBytesPerThread of the file's rows, within that and the machine's processors.
inline constexpr int kMaxParseThreads = 4;

// A regular file (the header, then rows of plain fields: no blanks, comments or blank lines, as
// zone_admin and most tools write them) is parsed on a road of its own, its rows in line-aligned
// chunks on up to `max_threads` threads when it is large; any other file, and every file with a
// mistake, by the parser that finds every mistake. Both give the same table.
ZoneFileParse ParseZoneFile(std::string_view bytes, ErrorLimit limit, int max_threads = 1);

}  // namespace bz::zone_reader
