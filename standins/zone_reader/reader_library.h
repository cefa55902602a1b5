// A zone reader library loaded by path and reached only through its export table, as the study
// reaches it: for zone_admin open, the library's own tests and its benchmark.
#pragma once

#include <string>

#include "reader/zone_reader_api.h"

namespace bz::zone_reader {

// The entry points by what they do; each is bound to the export named beside it.
struct ReaderLibrary {
    reader::NewSlashEntry open = nullptr;      // QLXNewSlash
    reader::DelEntry close = nullptr;          // QLXDel
    reader::CountEntry zone_count = nullptr;   // QLXZoneCount
    reader::CountEntry date_count = nullptr;   // QLXDateCount
    reader::DateEntry date = nullptr;          // QLXDate
    reader::PriceEntry zone_bottom = nullptr;  // QLXZoneBot
    reader::PriceEntry zone_top = nullptr;     // QLXZoneTop
};

// Loads the library at `path` (as the system's loader wants it; never released) and binds all
// seven entry points. False, with the path and the system's reason or the missing names in
// `error`, when it does not load or lacks any of them.
bool LoadReaderLibrary(const std::string& path, ReaderLibrary& library, std::string& error);

}  // namespace bz::zone_reader
