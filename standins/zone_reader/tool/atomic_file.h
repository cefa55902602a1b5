// Replacing a file so that readers see either the old text or the new, never a part of it.
#pragma once

#include <string>
#include <string_view>

namespace bz::zone_reader {

// Writes `text` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. On failure `path` is untouched, the temporary file is gone and `error` says why.
bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error);

}  // namespace bz::zone_reader
