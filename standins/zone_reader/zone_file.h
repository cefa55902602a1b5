// Zone files: a header row "date,top1,bottom1,top2,bottom2,..." and one row per date with the same
// number of zones, the date as YYYY-MM-DD or a plain number of days since 1899-12-30, prices as
// decimals. '#' comment lines, blank lines, CRLF line ends and a UTF-8 byte order mark are fine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "standins/zone_reader/file_error.h"

namespace bz::zone_reader {

// A parsed zone file, laid out for constant-time lookups by index.
struct ZoneTable {
    std::int32_t zone_count = 0;
    std::vector<double> dates;   // one per row, in file order
    std::vector<double> prices;  // per row, per zone: top, then bottom

    std::int32_t date_count() const { return static_cast<std::int32_t>(dates.size()); }
};

struct ZoneFileParse {
    ZoneTable table;
    std::vector<FileError> errors;  // the table is usable only when this is empty
};

enum class ErrorLimit { kStopAtFirst, kReportAll };

ZoneFileParse ParseZoneFile(std::string_view bytes, ErrorLimit limit);

}  // namespace bz::zone_reader
