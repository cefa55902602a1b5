// A zone reader library loaded by path and reached only through its export table, as the study
// reaches it: for zone_admin open, the library's own tests and its benchmark.
#pragma once

#include <string>

#include "reader/zone_reader_api.h"

namespace bz::zone_reader {

struct ReaderLibrary {
    reader::NewSlashEntry new_slash = nullptr;
    reader::DelEntry del = nullptr;
    reader::CountEntry zone_count = nullptr;
    reader::CountEntry date_count = nullptr;
    reader::DateEntry date = nullptr;
    reader::PriceEntry zone_bot = nullptr;
    reader::PriceEntry zone_top = nullptr;
};

// Loads the library at `path` (as the system's loader wants it; never released) and binds all
// seven entry points. False, with the path and the system's reason or the missing names in
// `error`, when it does not load or lacks any of them.
bool LoadReaderLibrary(const std::string& path, ReaderLibrary& library, std::string& error);

}  // namespace bz::zone_reader
