// The zone file parser on any bytes: both error limits agree, a table it accepts is laid out as
// the reader's lookups expect and holds only what a chart can (its days and prices), and the road
// of regular files gives what the parser of every file gives.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "standins/common/chart_limits.h"
#include "standins/zone_reader/zone_file.h"

using namespace bz::zone_reader;

namespace {

// Bit for bit, so that the sign of a zero counts.
bool SameBits(const Reals& a, const Reals& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ZoneFileParse first = ParseZoneFile(bytes, ErrorLimit::kStopAtFirst);
    const ZoneFileParse all = ParseZoneFile(bytes, ErrorLimit::kReportAll);
    if (first.errors.size() > 1) std::abort();
    if (first.errors.empty() != all.errors.empty()) std::abort();
    if (!all.errors.empty()) {
        if (first.errors[0].line != all.errors[0].line) std::abort();
        for (const auto& error : all.errors) {
            if (error.line < 1 || error.column < 1 || error.message.empty()) std::abort();
        }
        return 0;
    }
    const ZoneTable& table = all.table;
    if (table.zone_count < 0) std::abort();
    if (table.prices.size() !=
        table.dates.size() * static_cast<std::size_t>(table.zone_count) * 2) {
        std::abort();
    }
    if (table.dates != first.table.dates || table.prices != first.table.prices) std::abort();
    for (double value : table.dates) {
        if (!bz::standins::InChartCalendar(value)) std::abort();
    }
    for (double value : table.prices) {
        if (!bz::standins::InChartPrices(value)) std::abort();
    }
    // A comment line first sends the same rows to the parser of every file (a byte order mark
    // would then be a part of the header).
    if (bytes.starts_with("\xEF\xBB\xBF")) return 0;
    const ZoneFileParse irregular =
        ParseZoneFile("#\n" + std::string(bytes), ErrorLimit::kReportAll);
    if (!irregular.errors.empty() || irregular.table.zone_count != table.zone_count) std::abort();
    if (!SameBits(irregular.table.dates, table.dates) ||
        !SameBits(irregular.table.prices, table.prices)) {
        std::abort();
    }
    return 0;
}
