// A problem found in a text file, at a place a person can go to.
#pragma once

#include <cstdint>
#include <string>

namespace bz::zone_reader {

// Lines and columns count from 1; a column counts characters, not bytes, and a byte order mark
// is not one of them.
struct FileError {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::string message;
};

}  // namespace bz::zone_reader
